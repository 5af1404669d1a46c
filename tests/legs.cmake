# The tests of the other legs, run from the native build: each cache variable
# below names another build's program, and the terminal suite is registered
# against it, so that `ctest -N` lists every leg's tests and `ctest -L LEG`
# runs one. Also the POSIX.1-2008 compile of the POSIX sources and the grid
# digest's exact derivation. Included by tests/CMakeLists.txt in the native
# (not cross) build.

set(ZERO_FINDER_STATIC_PROGRAM "" CACHE FILEPATH
    "The static program built against musl (make static); when set, the terminal tests also run it, and under memcheck")
option(ZERO_FINDER_MEMCHECK
       "With ZERO_FINDER_STATIC_PROGRAM, run the terminal tests on it under memcheck too (valgrind)" OFF)
set(ZERO_FINDER_AARCH64_PROGRAM "" CACHE FILEPATH
    "The 64-bit ARM Linux program; when set, the terminal tests also run it under qemu-aarch64")
set(ZERO_FINDER_ARMHF_PROGRAM "" CACHE FILEPATH
    "The 32-bit ARM Linux program; when set, the terminal tests also run it under qemu-arm")

# zero_finder_terminal_leg(LEG PROGRAM [FILTER EXPR] [ENVIRONMENT VAR=VALUE...]):
# the terminal suite again, its tests named LEG.*, labelled terminal and LEG,
# run against PROGRAM with the environment given.
function(zero_finder_terminal_leg leg program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FILTER" "ENVIRONMENT")
  set(filter "")
  if(arg_FILTER)
    set(filter TEST_FILTER ${arg_FILTER})
  endif()
  gtest_discover_tests(terminal_tests TEST_PREFIX "${leg}." ${filter} DISCOVERY_TIMEOUT 30
                       TEST_LIST ${leg}_tests)
  # The discovery passes each property value on as one word, so the labels
  # and the environment, which are lists, are set by a script that CTest
  # reads after the discovered tests.
  set(environment "ZERO_FINDER_PROGRAM=${program}" ${arg_ENVIRONMENT})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${leg}_leg.cmake)
  file(WRITE ${script}
    "foreach(test IN LISTS ${leg}_tests)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS [==[terminal;${leg}]==]\n"
    "                       ENVIRONMENT [==[${environment}]==])\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  # And a check that they do run the leg's program.
  add_test(NAME ${leg}.tests_run_the_legs_program
           COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
                   -DLEG=${leg} -DPROGRAM=${program} -P ${CMAKE_CURRENT_SOURCE_DIR}/leg-environment.cmake)
  set_tests_properties(${leg}.tests_run_the_legs_program PROPERTIES LABELS ${leg})
endfunction()

if(ZERO_FINDER_STATIC_PROGRAM)
  # The program's C library keeps other real-time signals for itself than the
  # tests' own: its range, from a program built against musl here.
  find_program(ZERO_FINDER_MUSL_GCC musl-gcc REQUIRED)
  set(realtime_range ${CMAKE_CURRENT_BINARY_DIR}/musl_realtime_range)
  execute_process(
    COMMAND ${ZERO_FINDER_MUSL_GCC} -static -o ${realtime_range}
            ${CMAKE_CURRENT_SOURCE_DIR}/terminal/realtime_range.c
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${realtime_range} OUTPUT_VARIABLE musl_realtime
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS terminal/realtime_range.c)
  zero_finder_terminal_leg(musl ${ZERO_FINDER_STATIC_PROGRAM}
    ENVIRONMENT "ZERO_FINDER_PROGRAM_REALTIME=${musl_realtime}")

  # The static program stands alone and is hardened; its objects show the
  # hardening that a stripped static program cannot.
  get_filename_component(static_build "${ZERO_FINDER_STATIC_PROGRAM}" DIRECTORY)
  add_test(NAME musl.program_stands_alone
           COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-static ${ZERO_FINDER_STATIC_PROGRAM} x86-64)
  add_test(NAME musl.program_hardening
           COMMAND sh -c "exec \"$0\" \"$1\" static $(find \"$2/CMakeFiles\" -path '*/src/*.o' | LC_ALL=C sort)"
                   ${PROJECT_SOURCE_DIR}/packaging/check-hardening ${ZERO_FINDER_STATIC_PROGRAM} ${static_build})
  set_tests_properties(musl.program_stands_alone PROPERTIES LABELS musl)
  set_tests_properties(musl.program_hardening PROPERTIES LABELS "musl;hardening")

  # Under memcheck, which fails a run that reads what musl left unfilled: not
  # the job-control tests, which run out of time at its pace, nor the ending
  # signals, whose deaths and core files are then valgrind's own.
  if(ZERO_FINDER_MEMCHECK)
    find_program(ZERO_FINDER_VALGRIND valgrind REQUIRED)
    zero_finder_terminal_leg(memcheck ${ZERO_FINDER_STATIC_PROGRAM}
      FILTER "AtATerminal.*:WithoutATerminal.*:-AtATerminal.EndingSignalDuringTheWaitRestoresTheTerminal"
      ENVIRONMENT "ZERO_FINDER_EMULATOR=${CMAKE_CURRENT_SOURCE_DIR}/terminal/under-memcheck"
                  "ZERO_FINDER_PROGRAM_REALTIME=${musl_realtime}")
  endif()
endif()

# The ARM Linux programs under qemu-user, on a Raspberry Pi 3's processor and
# a Raspberry Pi 2's.
foreach(arm IN ITEMS "AARCH64;aarch64;qemu-aarch64;cortex-a53" "ARMHF;armhf;qemu-arm;cortex-a7")
  list(GET arm 0 variable)
  list(GET arm 1 leg)
  list(GET arm 2 qemu)
  list(GET arm 3 processor)
  if(ZERO_FINDER_${variable}_PROGRAM)
    find_program(ZERO_FINDER_${variable}_EMULATOR ${qemu} REQUIRED)
    zero_finder_terminal_leg(${leg} ${ZERO_FINDER_${variable}_PROGRAM}
      ENVIRONMENT "ZERO_FINDER_EMULATOR=${ZERO_FINDER_${variable}_EMULATOR}" "QEMU_CPU=${processor}")
  endif()
endforeach()

# The POSIX sources compile with POSIX.1-2008 alone visible, each extra
# guarded: each source an object library of its own, compiled with the
# build's flags by its test alone, one test at a time in the build folder.
file(GLOB posix_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*-posix.cc)
foreach(source IN LISTS posix_sources)
  get_filename_component(name ${source} NAME)
  string(MAKE_C_IDENTIFIER "posix_${name}" target)
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${source})
  target_compile_definitions(${target} PRIVATE _POSIX_C_SOURCE=200809L)
  target_compile_options(${target} PRIVATE -U_GNU_SOURCE -Werror)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  add_test(NAME posix.${name}
           COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --config $<CONFIG> --target ${target})
  set_tests_properties(posix.${name} PROPERTIES LABELS posix RESOURCE_LOCK build_folder)
endforeach()

# The grid digest that the unit tests expect, worked out again in exact
# fractions (python3).
add_test(NAME digest.exact_derivation
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/unit/check-grid-digest ${PROJECT_SOURCE_DIR})
set_tests_properties(digest.exact_derivation PROPERTIES LABELS digest SKIP_RETURN_CODE 77)

# The Makefile's build folder keeps its generator when ninja comes or goes,
# and make uninstall remembers make install through make clean: in a copy of
# the tree (a check of the project's own tooling, on where the lint is).
if(ZERO_FINDER_LINT)
  add_test(NAME make.build_folder_and_install_record
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-build-folder ${PROJECT_SOURCE_DIR})
  # And every leg is in make test's list.
  add_test(NAME make.every_leg_listed COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-legs ${PROJECT_SOURCE_DIR})
  set_tests_properties(make.build_folder_and_install_record make.every_leg_listed
                       PROPERTIES LABELS make SKIP_RETURN_CODE 77)
endif()

# The release packages, when ZERO_FINDER_PACKAGE_DIR names the folder that
# make package filled (make test-package): each kind checked, installed and
# run as a user would, and make install and make uninstall with a build
# folder of their own.
set(ZERO_FINDER_PACKAGE_DIR "" CACHE PATH
    "make package's output (dist/); when set, the package checks are CTest tests (label package)")
if(ZERO_FINDER_PACKAGE_DIR)
  set(checks ${PROJECT_SOURCE_DIR}/packaging)
  set(dist ${ZERO_FINDER_PACKAGE_DIR})
  add_test(NAME package.deb COMMAND ${checks}/test-deb ${dist})
  add_test(NAME package.deb_install COMMAND ${checks}/test-deb ${dist} install)
  foreach(kind IN ITEMS src linux-x86_64 linux-aarch64 linux-armhf)
    add_test(NAME package.tarball_${kind} COMMAND ${checks}/test-tarballs ${dist} ${kind})
  endforeach()
  add_test(NAME package.zip COMMAND ${checks}/test-zip ${dist})
  add_test(NAME package.zip_under_wine
           COMMAND ${checks}/test-zip ${dist} run ${CMAKE_CURRENT_BINARY_DIR}/package-wine)
  add_test(NAME package.make_install COMMAND ${checks}/test-install ${PROJECT_SOURCE_DIR})
  set_tests_properties(package.deb package.deb_install package.tarball_src package.tarball_linux-x86_64
                       package.tarball_linux-aarch64 package.tarball_linux-armhf package.zip
                       package.zip_under_wine package.make_install
                       PROPERTIES LABELS package SKIP_RETURN_CODE 77)
  # The .deb is installed into the system while its test runs.
  set_tests_properties(package.deb_install PROPERTIES RESOURCE_LOCK system_packages)
endif()
