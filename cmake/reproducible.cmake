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
# it, else the date of the newest entry in NEWS, as Debian takes it from the
# changelog. So a clone, an export of the commit and the source tarball all
# give the same bytes, at any time.
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"$ENV{SOURCE_DATE_EPOCH}\", not a count of seconds")
  endif()
  set(ZERO_FINDER_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(ZERO_FINDER_SOURCE_DATE_EPOCH "${ZERO_FINDER_NEWS_EPOCH}")
endif()
# string(TIMESTAMP) and the packaging steps read it from the environment.
set(ENV{SOURCE_DATE_EPOCH} "${ZERO_FINDER_SOURCE_DATE_EPOCH}")
