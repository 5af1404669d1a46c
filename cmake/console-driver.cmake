# The console input driver: a Windows program of the tests that runs the exe on
# a console of its own and feeds that console input records. The cross build
# makes it beside zero_finder.exe; the native build runs it under Wine at a
# pseudo-terminal, one run per group of cases.

if(WIN32)
  add_executable(console_driver src/console_driver-win32.cc)
  target_link_options(console_driver PRIVATE -static)
elseif(NOT CMAKE_CROSSCOMPILING AND ZERO_FINDER_WINDOWS_EXE)
  zero_finder_wine_test(wine_console_tests src/wine_console_test.cc)
  get_filename_component(windows_build "${ZERO_FINDER_WINDOWS_EXE}" DIRECTORY)
  target_compile_definitions(wine_console_tests PRIVATE
    CONSOLE_DRIVER_EXE="${windows_build}/console_driver.exe")
endif()
