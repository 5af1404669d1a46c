# Cross-compiling the 64-bit ARM Linux program (arm64: Raspberry Pi OS 64-bit
# and other arm64 systems) with Debian's g++-12-aarch64-linux-gnu. Programs are
# linked statically against glibc, so they run on any arm64 Linux, and the
# tests run under qemu-user with no ARM libraries on the host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${CROSS_PREFIX}-gcc-12)
set(CMAKE_CXX_COMPILER ${CROSS_PREFIX}-g++-12)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# The tests run on the oldest 64-bit Raspberry Pi's processor (Pi 3, Zero 2 W).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -cpu cortex-a53)

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
