# The console input driver: a Windows program of the tests that runs the exe on
# a console of its own and feeds that console input records. The cross build
# makes it beside zero_finder.exe; the native build runs it under Wine at a
# pseudo-terminal, one run per group of cases.

if(WIN32)
  add_executable(console_driver src/console_driver-win32.cc)
  target_link_options(console_driver PRIVATE -static)
elseif(NOT CMAKE_CROSSCOMPILING AND ZERO_FINDER_WINDOWS_EXE)
  get_filename_component(windows_build "${ZERO_FINDER_WINDOWS_EXE}" DIRECTORY)
  zero_finder_test(wine_console_tests src/wine_console_test.cc src/child_run.cc)
  target_include_directories(wine_console_tests PRIVATE src)
  target_link_libraries(wine_console_tests PRIVATE util)
  target_compile_definitions(wine_console_tests PRIVATE
    ZERO_FINDER_EXE="${ZERO_FINDER_WINDOWS_EXE}"
    CONSOLE_DRIVER_EXE="${windows_build}/console_driver.exe"
    WINE_RUN="${PROJECT_SOURCE_DIR}/cmake/wine-run"
    WINE_PREFIX="${windows_build}/wine")
endif()
