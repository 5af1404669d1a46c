# The same sources give the same bytes, wherever and whenever they are built:
# no build folder, build time or host in the program or in its packages.

# Paths that the compiler would write into the objects (__FILE__, debug
# information) are written relative to the source and build folders. The
# build folder comes last so that it wins where it lies inside the sources.
add_compile_options(
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
  -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

if(WIN32)
  # A PE image has a link time in its header unless told otherwise.
  add_link_options(-Wl,--no-insert-timestamp)
elseif(NOT APPLE)
  # The ELF build-id is a digest of the linked contents, nothing else.
  add_link_options(-Wl,--build-id=sha1)
endif()

# The time stamped on what is generated from the sources (the manual page's
# date, the members of the packages): SOURCE_DATE_EPOCH when the caller sets
# it, else the time of the commit being built.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ZERO_FINDER_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE ZERO_FINDER_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
  endif()
endif()
if(NOT ZERO_FINDER_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(STATUS "No SOURCE_DATE_EPOCH and no commit time: packages carry today's date")
  string(TIMESTAMP ZERO_FINDER_SOURCE_DATE_EPOCH "%s" UTC)
endif()
# string(TIMESTAMP) and the packaging step read it from the environment.
set(ENV{SOURCE_DATE_EPOCH} "${ZERO_FINDER_SOURCE_DATE_EPOCH}")
