# The release packages (`make package`), each made from what `cmake --install`
# lays out (packaging/install.cmake): the zip or the tarball (target archive),
# the Debian package (target deb), and the source tarball (target
# source-archive). The version in project() is the one place it is written,
# the licence is in LICENSE, and the release notes are in NEWS; everything
# here takes them from there.

set(ZERO_FINDER_SUMMARY "find where f(x) = 5x + 3 crosses zero")
set(ZERO_FINDER_MAINTAINER "The zero_finder project <zero_finder@project.invalid>")

if(WIN32)
  set(archive_name ${PROJECT_NAME}-${PROJECT_VERSION}-win32.zip)
  set(archive_options "")
else()
  string(TOLOWER ${CMAKE_SYSTEM_NAME} system_name)
  # A toolchain file may give the processor the name that users know it by.
  set(archive_processor ${CMAKE_SYSTEM_PROCESSOR})
  if(ZERO_FINDER_ARCHIVE_PROCESSOR)
    set(archive_processor ${ZERO_FINDER_ARCHIVE_PROCESSOR})
  endif()
  set(archive_name
      ${PROJECT_NAME}-${PROJECT_VERSION}-${system_name}-${archive_processor}.tar.gz)
  set(archive_options --strip)

  # The Debian package (`cmake --build BUILD --target deb`), made as Debian's
  # own tools make one: dpkg-shlibdeps computes Depends from the program,
  # dpkg-gencontrol the control data and Installed-Size, dpkg-deb the archive.
  # It holds what is installed, its documents in Debian's folder for it, with
  # the licence as a machine-readable copyright file and the release notes as
  # a native package's changelog, both made for the .deb alone. Debian package
  # names allow no underscore; the command keeps its name.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(deb_architecture amd64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|x86_64|AMD64)$")
    set(deb_architecture i386)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(deb_architecture arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    set(deb_architecture armhf)
  endif()
endif()

if(deb_architecture)
  set(debian ${PROJECT_BINARY_DIR}/debian)
  # Debian wants the long description in lines of under 80 columns.
  string(JOIN "\n" ZERO_FINDER_DEB_DESCRIPTION
    " zero_finder samples the linear function f(x) = 5x + 3 on a single-precision"
    " grid from -10 towards 10 in steps of 0.01 and prints the one place where its"
    " sign changes, in Italian. It then waits for one key press at the terminal,"
    " so that a window opened just for it stays readable, and exits with status 0.")
  configure_file(packaging/deb-control.in ${debian}/control @ONLY)

  # The changelog, compressed with gzip -9n as Debian has it (no name, no time
  # in the header).
  zero_finder_debian_changelog(changelog zero-finder "${ZERO_FINDER_MAINTAINER}")
  file(WRITE ${debian}/changelog "${changelog}")
  configure_file(${debian}/changelog ${debian}/doc/changelog COPYONLY)
  find_program(ZERO_FINDER_GZIP gzip REQUIRED)
  execute_process(COMMAND ${ZERO_FINDER_GZIP} -9nf ${debian}/doc/changelog COMMAND_ERROR_IS_FATAL ANY)

  # The licence in Debian's machine-readable copyright format.
  string(STRIP "${ZERO_FINDER_LICENSE_TERMS}" terms)
  string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  file(WRITE ${debian}/doc/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${ZERO_FINDER_LICENSE_YEARS} ${ZERO_FINDER_LICENSE_HOLDERS}\n"
    "License: Expat\n"
    " ${terms}\n")

  set(deb_name zero-finder_${PROJECT_VERSION}_${deb_architecture}.deb)
  add_custom_target(deb
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZERO_FINDER_SOURCE_DATE_EPOCH}
            CMAKE=${CMAKE_COMMAND}
            ${PROJECT_SOURCE_DIR}/packaging/make-deb ${PROJECT_BINARY_DIR}/${deb_name}
            ${PROJECT_BINARY_DIR} ${debian} ${deb_architecture} ${CMAKE_INSTALL_DOCDIR}
    COMMENT "Packing ${deb_name}"
    VERBATIM)
  add_dependencies(deb zero_finder)
endif()

# The zip and the tarball: the installed files, and only files (no folder
# entries, so that unpacking one never changes a folder that is already
# there), in name order, owned by root, with one time. They unpack where they
# are put, as `make install` lays the files out, with no folder of their own
# around them.
string(REGEX REPLACE "^.*[.](tar[.]gz|zip)$" "\\1" archive_format ${archive_name})
add_custom_target(archive
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZERO_FINDER_SOURCE_DATE_EPOCH}
          CMAKE=${CMAKE_COMMAND}
          ${PROJECT_SOURCE_DIR}/packaging/make-archive ${archive_format}
          ${PROJECT_BINARY_DIR}/${archive_name} ${PROJECT_BINARY_DIR} ${archive_options}
  COMMENT "Packing ${archive_name}"
  VERBATIM)
add_dependencies(archive zero_finder)

# The sources of the commit, by git archive; in a tree that is not a git
# clone (an export, or this very tarball unpacked) it says so and makes none.
add_custom_target(source-archive
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/make-source-archive
          ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}-src.tar.gz
          ${PROJECT_SOURCE_DIR} ${PROJECT_NAME}-${PROJECT_VERSION}
  VERBATIM)
