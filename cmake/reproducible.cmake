# The same sources give the same bytes, wherever they are built: no build
# folder or link time in the program. (The time stamped on what is generated
# is the release's date: see news.cmake.)

# ZERO_FINDER_REPRODUCIBLE, which the release packages' builds set: paths that
# the compiler would write into the objects (__FILE__, debug information) are
# written relative to the source and build folders, the build folder last so
# that it wins where it lies inside the sources. Other builds keep the full
# paths, so that their debug information names sources that are there.
option(ZERO_FINDER_REPRODUCIBLE
       "Write paths into the objects relative to the source and build folders, as the release packages do" OFF)
if(ZERO_FINDER_REPRODUCIBLE)
  add_compile_options(
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()

# zero_finder_link_option(VAR OPTION PATTERN): VAR is OPTION when the link
# lacks it: when neither the caller's flags nor the compiler's own link
# command (what `-###` shows) has PATTERN already, and the linker takes it;
# else empty. So each option is on the link line once.
include(CheckLinkerFlag)
string(TOUPPER "${CMAKE_BUILD_TYPE}" zero_finder_config)
separate_arguments(zero_finder_caller_link UNIX_COMMAND
  "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zero_finder_config}} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${zero_finder_config}}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${zero_finder_caller_link} "-###" -o zero_finder_probe zero_finder_probe.o
                WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
                OUTPUT_VARIABLE zero_finder_link_command ERROR_VARIABLE zero_finder_link_command)
function(zero_finder_link_option variable option pattern)
  string(MAKE_C_IDENTIFIER "ZERO_FINDER_LINKER_${option}" takes)
  set(result "")
  if(NOT zero_finder_link_command MATCHES "${pattern}")
    check_linker_flag(CXX ${option} ${takes})
    if(${takes})
      set(result ${option})
    endif()
  endif()
  set(${variable} ${result} PARENT_SCOPE)
endfunction()

# The link itself adds no time, and no digest but of what it links.
if(WIN32)
  # A PE image has a link time in its header unless told otherwise.
  zero_finder_link_option(no_timestamp -Wl,--no-insert-timestamp "-timestamp")
  add_link_options(${no_timestamp})
else()
  # The ELF build-id is a digest of the linked contents, nothing else.
  zero_finder_link_option(build_id -Wl,--build-id=sha1 "--build-id")
  add_link_options(${build_id})
endif()
