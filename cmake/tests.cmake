# Unit tests of the pure logic run on every build, the cross build included
# (there through CMAKE_CROSSCOMPILING_EMULATOR). The end-to-end tests run the
# built program at a pseudo-terminal, and the Windows exe under Wine.

# GoogleTest is built from source for a cross build, and for a target that the
# system's own build of it does not serve (a 32-bit build on a 64-bit host).
option(ZERO_FINDER_GTEST_FROM_SOURCE "Build GoogleTest from ZERO_FINDER_GTEST_SOURCE" OFF)
if(CMAKE_CROSSCOMPILING OR ZERO_FINDER_GTEST_FROM_SOURCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZERO_FINDER_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
  if(WIN32)
    # A test exe that runs without MinGW's DLLs beside it.
    set(ZERO_FINDER_TEST_LINK_OPTIONS -static)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

function(zero_finder_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  target_link_options(${name} PRIVATE ${ZERO_FINDER_TEST_LINK_OPTIONS})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()

# A native test that runs the Windows exe under Wine, in the prefix beside it.
function(zero_finder_wine_test name)
  get_filename_component(windows_build "${ZERO_FINDER_WINDOWS_EXE}" DIRECTORY)
  zero_finder_test(${name} ${ARGN} src/child_run.cc)
  target_include_directories(${name} PRIVATE src)
  target_link_libraries(${name} PRIVATE util)
  target_compile_definitions(${name} PRIVATE
    ZERO_FINDER_EXE="${ZERO_FINDER_WINDOWS_EXE}"
    WINE_RUN="${PROJECT_SOURCE_DIR}/cmake/wine-run"
    WINE_PREFIX="${windows_build}/wine")
endfunction()

zero_finder_test(unit_tests
  src/zero_scan_test.cc
  src/key_unit_test.cc
  src/key_record_test.cc)
target_link_libraries(unit_tests PRIVATE zero_scan key_decode)
# A build may name the FLT_EVAL_METHOD its float math must have (0 for SSE, 2
# for x87); its unit tests then check that they run that way.
set(ZERO_FINDER_FLT_EVAL_METHOD "" CACHE STRING "FLT_EVAL_METHOD the unit tests expect")
if(NOT ZERO_FINDER_FLT_EVAL_METHOD STREQUAL "")
  target_compile_definitions(unit_tests PRIVATE ZERO_FINDER_FLT_EVAL_METHOD=${ZERO_FINDER_FLT_EVAL_METHOD})
endif()

if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  zero_finder_test(terminal_tests src/terminal_run_test.cc src/child_run.cc)
  target_include_directories(terminal_tests PRIVATE src)
  target_link_libraries(terminal_tests PRIVATE util)
  target_compile_definitions(terminal_tests PRIVATE
    ZERO_FINDER_PATH="$<TARGET_FILE:zero_finder>")
  add_dependencies(terminal_tests zero_finder)

  if(ZERO_FINDER_WINDOWS_EXE)
    zero_finder_wine_test(wine_tests src/wine_run_test.cc)
  endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/console-driver.cmake)

if(WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_BUILD_TYPE STREQUAL "Release")
  find_program(MINGW_OBJDUMP NAMES ${MINGW_PREFIX}-objdump objdump REQUIRED)
  add_test(NAME exe_stands_alone
           COMMAND ${PROJECT_SOURCE_DIR}/cmake/check-exe ${MINGW_OBJDUMP} $<TARGET_FILE:zero_finder>)
endif()
