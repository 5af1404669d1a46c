# What the macOS toolchain files share, once each has set MACOS_ARCH (x86_64 or
# arm64): Debian's clang-14 against macOS's own headers, linked by lld-14's
# ld64.lld, which takes only what Apple's linker takes, against the libSystem
# stub. The program is compiled and linked, never run; warnings are errors,
# as in the hosted macOS jobs under CI.
set(ZERO_FINDER_WERROR ON CACHE BOOL "Treat compiler warnings as errors")
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR ${MACOS_ARCH})
set(CMAKE_OSX_ARCHITECTURES ${MACOS_ARCH})
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
# LLVM's archiver and its index (llvm-14), which ld64.lld reads; GNU ar's
# index does not list Mach-O objects.
find_program(CMAKE_AR llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB llvm-ranlib-14 REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/macos-sdk.cmake)
if(NOT EXISTS "${MACOS_SYSROOT}/libSystem.11.tbd")
  message(FATAL_ERROR "macOS's headers are not in ZERO_FINDER_MACOS_SDK (${ZERO_FINDER_MACOS_SDK}). "
                      "`make test-macos-x86_64` installs them before it builds (cmake/macos-sdk-install.cmake).")
endif()
set(CMAKE_OSX_DEPLOYMENT_TARGET ${MACOS_DEPLOYMENT_TARGET})
set(CMAKE_OSX_SYSROOT "${MACOS_SYSROOT}")
# The try_compile projects of the configuration see the same headers.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZERO_FINDER_MACOS_SDK)

# The options as command-line text, each path quoted.
macos_compile_flags(${MACOS_ARCH} macos_flags)
list(TRANSFORM macos_flags REPLACE "^(/.*)$" "\"\\1\"")
list(JOIN macos_flags " " CMAKE_CXX_FLAGS_INIT)
list(REMOVE_ITEM macos_flags -stdlib=libc++)
list(JOIN macos_flags " " CMAKE_C_FLAGS_INIT)
# No C++ runtime (the program uses none) and no system library but the stub.
macos_libsystem(macos_libsystem_stub)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -nostdlib")
set(CMAKE_C_STANDARD_LIBRARIES "\"${macos_libsystem_stub}\"")
set(CMAKE_CXX_STANDARD_LIBRARIES "\"${macos_libsystem_stub}\"")

set(CMAKE_FIND_ROOT_PATH "${ZERO_FINDER_MACOS_SDK}/libc")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
