# The macOS leg's checks, registered in the native build (label macos) when
# ZERO_FINDER_MACOS_PROGRAMS names the macOS programs, as ARCH=PROGRAM pairs
# (`make test-macos` builds them with the macos-x86_64 and macos-arm64
# presets). For each ARCH: the program is a Mach-O executable for that
# processor, built for macOS 11 and later as the README promises (its
# LC_BUILD_VERSION's minos, which llvm-objdump shows), and the POSIX sources
# compile with POSIX.1-2008 alone visible against macOS's headers, with
# -Werror. Nothing is run.
set(ZERO_FINDER_MACOS_PROGRAMS "" CACHE STRING
    "ARCH=PROGRAM pairs (x86_64, arm64) of built macOS programs to check")
if(NOT ZERO_FINDER_MACOS_PROGRAMS)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/macos-sdk.cmake)
find_program(ZERO_FINDER_FILE file)
find_program(ZERO_FINDER_MACOS_CXX clang++-14)
find_program(ZERO_FINDER_MACOS_OBJDUMP llvm-objdump-14)
if(NOT ZERO_FINDER_FILE OR NOT ZERO_FINDER_MACOS_CXX OR NOT ZERO_FINDER_MACOS_OBJDUMP)
  message(FATAL_ERROR "The macOS checks (ZERO_FINDER_MACOS_PROGRAMS) need file, clang++-14 and "
                      "llvm-objdump-14 (packages file, clang-14, llvm-14).")
endif()
file(GLOB macos_posix_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*-posix.cc)

foreach(pair IN LISTS ZERO_FINDER_MACOS_PROGRAMS)
  if(NOT pair MATCHES "^(x86_64|arm64)=(.+)$")
    message(FATAL_ERROR "ZERO_FINDER_MACOS_PROGRAMS: \"${pair}\" is not x86_64=PROGRAM or arm64=PROGRAM")
  endif()
  set(arch ${CMAKE_MATCH_1})
  set(program ${CMAKE_MATCH_2})
  add_test(NAME macos_program_${arch} COMMAND ${ZERO_FINDER_FILE} -b ${program})
  set_tests_properties(macos_program_${arch} PROPERTIES
    LABELS macos PASS_REGULAR_EXPRESSION "^Mach-O 64-bit ${arch} executable")
  # file prints no version; the build version's load command has it.
  add_test(NAME macos_minimum_${arch}
           COMMAND ${ZERO_FINDER_MACOS_OBJDUMP} --macho --private-headers ${program})
  set_tests_properties(macos_minimum_${arch} PROPERTIES
    LABELS macos PASS_REGULAR_EXPRESSION "cmd LC_BUILD_VERSION\n[^\n]*\n *platform macos\n *sdk [^\n]*\n *minos 11\\.0\n")

  macos_compile_flags(${arch} flags)
  add_test(NAME macos_posix_${arch}
           COMMAND ${ZERO_FINDER_MACOS_CXX} ${flags} -isysroot ${MACOS_SYSROOT}
                   -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
                   -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L
                   -I${PROJECT_SOURCE_DIR}/src ${macos_posix_sources})
  set_tests_properties(macos_posix_${arch} PROPERTIES LABELS macos)
endforeach()
