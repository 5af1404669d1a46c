# The macOS leg's checks, registered in the native build (label macos) when
# ZERO_FINDER_MACOS_PROGRAMS names the macOS programs, as ARCH=PROGRAM pairs
# (`make test-macos` builds them with the macos-x86_64 and macos-arm64
# presets). For each ARCH: the program is a Mach-O executable for that
# processor, and the POSIX sources compile with POSIX.1-2008 alone visible
# against macOS's headers, with -Werror. Nothing is run.
set(ZERO_FINDER_MACOS_PROGRAMS "" CACHE STRING
    "ARCH=PROGRAM pairs (x86_64, arm64) of built macOS programs to check")
if(NOT ZERO_FINDER_MACOS_PROGRAMS)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/macos-sdk.cmake)
find_program(ZERO_FINDER_FILE file)
find_program(ZERO_FINDER_MACOS_CXX clang++-14)
if(NOT ZERO_FINDER_FILE OR NOT ZERO_FINDER_MACOS_CXX)
  message(FATAL_ERROR "The macOS checks (ZERO_FINDER_MACOS_PROGRAMS) need file and clang++-14 "
                      "(packages file, clang-14).")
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

  macos_compile_flags(${arch} flags)
  add_test(NAME macos_posix_${arch}
           COMMAND ${ZERO_FINDER_MACOS_CXX} ${flags} -isysroot ${MACOS_SYSROOT}
                   -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
                   -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L
                   -I${PROJECT_SOURCE_DIR}/src ${macos_posix_sources})
  set_tests_properties(macos_posix_${arch} PROPERTIES LABELS macos)
endforeach()

# The tests that the hosted macOS jobs build and run (.github/workflows/):
# each of their sources compiles for each ARCH against macOS's headers and
# libc++'s, with GoogleTest's headers from ZERO_FINDER_GTEST_SOURCE and the
# warnings as errors, as those jobs compile it, so that they hold no compile
# surprise. Zig's copy of macOS's headers lacks <util.h>: its openpty line,
# as macOS's manual gives it, stands in for it.
set(macos_gtest_include "${ZERO_FINDER_GTEST_SOURCE}/googletest/include")
if(NOT EXISTS "${macos_gtest_include}/gtest/gtest.h")
  message(FATAL_ERROR "The macOS checks (ZERO_FINDER_MACOS_PROGRAMS) need GoogleTest's sources in "
                      "ZERO_FINDER_GTEST_SOURCE (${ZERO_FINDER_GTEST_SOURCE}; package googletest).")
endif()
if(NOT EXISTS "${ZERO_FINDER_MACOS_SDK}/libcxx/include/string")
  message(FATAL_ERROR "libc++'s headers are not in ZERO_FINDER_MACOS_SDK (${ZERO_FINDER_MACOS_SDK}), "
                      "installed before they were: `make macos` installs them again.")
endif()
set(macos_stand_ins "${CMAKE_CURRENT_BINARY_DIR}/macos-stand-ins")
file(WRITE "${macos_stand_ins}/util.h"
  "#include <sys/ioctl.h>\n#include <termios.h>\n"
  "int openpty(int *, int *, char *, struct termios *, struct winsize *);\n")
file(GLOB macos_test_sources CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/tests
     ${PROJECT_SOURCE_DIR}/tests/unit/*.cc ${PROJECT_SOURCE_DIR}/tests/support/*.cc
     ${PROJECT_SOURCE_DIR}/tests/terminal/*.cc)
macos_cxx_library_flags(macos_cxx_library)
foreach(pair IN LISTS ZERO_FINDER_MACOS_PROGRAMS)
  string(REGEX REPLACE "=.*" "" arch "${pair}")
  macos_compile_flags(${arch} flags)
  foreach(source IN LISTS macos_test_sources)
    string(REPLACE "/" "." name "${source}")
    add_test(NAME macos_tests_${arch}.${name}
             COMMAND ${ZERO_FINDER_MACOS_CXX} ${macos_cxx_library} ${flags} -isysroot ${MACOS_SYSROOT}
                     -isystem ${macos_stand_ins} -isystem ${macos_gtest_include}
                     -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
                     -DZERO_FINDER_PATH="zero_finder" -I${PROJECT_SOURCE_DIR}/src
                     -I${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR}/tests/${source})
    set_tests_properties(macos_tests_${arch}.${name} PROPERTIES LABELS macos)
  endforeach()
endforeach()
