# Compiling and linking the program for 64-bit ARM macOS (Apple silicon),
# against macOS's own headers (see macos-common.cmake); it is not run here.
set(MACOS_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/macos-common.cmake)
