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

# The link itself adds no time, and no digest but of what it links: each only
# where the linker takes it and the caller's own link flags do not choose.
include(CheckLinkerFlag)
set(caller_link_flags "${CMAKE_EXE_LINKER_FLAGS}")
if(WIN32)
  # A PE image has a link time in its header unless told otherwise.
  if(NOT caller_link_flags MATCHES "-timestamp")
    check_linker_flag(CXX -Wl,--no-insert-timestamp ZERO_FINDER_LINKER_NO_TIMESTAMP)
    if(ZERO_FINDER_LINKER_NO_TIMESTAMP)
      add_link_options(-Wl,--no-insert-timestamp)
    endif()
  endif()
elseif(NOT caller_link_flags MATCHES "--build-id")
  # The ELF build-id is a digest of the linked contents, nothing else.
  check_linker_flag(CXX -Wl,--build-id=sha1 ZERO_FINDER_LINKER_BUILD_ID)
  if(ZERO_FINDER_LINKER_BUILD_ID)
    add_link_options(-Wl,--build-id=sha1)
  endif()
endif()
