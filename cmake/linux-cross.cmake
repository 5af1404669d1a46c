# What the Linux cross toolchain files share, once each has set CROSS_PREFIX
# (the Debian cross compiler's triplet): the compilers of Debian's -12 cross
# packages, static programs, and the target's own headers and libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CROSS_PREFIX}-gcc-12)
set(CMAKE_CXX_COMPILER ${CROSS_PREFIX}-g++-12)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(ZERO_FINDER_STATIC_LINK ON)  # read by the hardening: no PIE

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
