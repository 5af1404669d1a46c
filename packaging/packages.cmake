# The release packages (`make package`), each made from what `cmake --install`
# lays out (packaging/install.cmake): the Windows zip (target zip) or the
# tarball (target tarball), the Debian package (target deb), the .rpm (target
# rpm), and the source tarball (target source-archive). The version in project() is the one place it is written,
# the licence is in LICENSES/MIT.txt, and the release notes are in NEWS; everything
# here takes them from there.

set(ZERO_FINDER_SUMMARY "find where f(x) = 5x + 3 crosses zero")
set(ZERO_FINDER_MAINTAINER "The zero_finder project <zero_finder@project.invalid>")
# The long description, in lines of under 80 columns, as Debian and rpm want.
string(JOIN "\n" ZERO_FINDER_LONG_DESCRIPTION
  "zero_finder samples the linear function f(x) = 5x + 3 on a single-precision"
  "grid from -10 towards 10 in steps of 0.01 and prints the one place where its"
  "sign changes, in Italian. It then waits for one key press at the terminal,"
  "so that a window opened just for it stays readable, and exits with status 0.")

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

  # The .rpm holds a static program, which needs no library of the
  # system's, so that one package serves every rpm-based distribution: the
  # x86-64 one that musl builds (the musl leg).
  if(ZERO_FINDER_STATIC_LINK AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(rpm_architecture x86_64)
  endif()
endif()

if(deb_architecture)
  set(debian ${PROJECT_BINARY_DIR}/debian)
  # Debian indents the long description by one column.
  string(REPLACE "\n" "\n " ZERO_FINDER_DEB_DESCRIPTION " ${ZERO_FINDER_LONG_DESCRIPTION}")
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

# The .rpm (`cmake --build BUILD --target rpm`), made by rpm's own rpmbuild
# from its build file, packaging/rpm-build.in: what is installed under /usr,
# the licence in rpm's folder for licences, and the release notes as the
# package's changelog. The package keeps the command's name, underscore and
# all.
if(rpm_architecture)
  set(ZERO_FINDER_RPM_RELEASE 1)
  # rpm wants a summary that starts with a capital.
  string(SUBSTRING "${ZERO_FINDER_SUMMARY}" 0 1 first)
  string(SUBSTRING "${ZERO_FINDER_SUMMARY}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(ZERO_FINDER_RPM_SUMMARY "${first}${rest}")
  zero_finder_rpm_changelog(ZERO_FINDER_RPM_CHANGELOG "${ZERO_FINDER_MAINTAINER}" ${ZERO_FINDER_RPM_RELEASE})
  configure_file(packaging/rpm-build.in rpm/rpm-build @ONLY)

  set(rpm_name ${PROJECT_NAME}-${PROJECT_VERSION}-${ZERO_FINDER_RPM_RELEASE}.${rpm_architecture}.rpm)
  add_custom_target(rpm
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZERO_FINDER_SOURCE_DATE_EPOCH}
            ${PROJECT_SOURCE_DIR}/packaging/make-rpm ${PROJECT_BINARY_DIR}/${rpm_name}
            ${PROJECT_BINARY_DIR}/rpm/rpm-build ${rpm_architecture}
    COMMENT "Packing ${rpm_name}"
    VERBATIM)
  add_dependencies(rpm zero_finder)
endif()

# The Arch Linux package (`cmake --build BUILD --target arch`), of the same
# static program as the .rpm.
if(rpm_architecture)
  configure_file(packaging/arch-pkginfo.in arch/PKGINFO @ONLY)
  set(arch_name ${PROJECT_NAME}-${PROJECT_VERSION}-1-${rpm_architecture}.pkg.tar.zst)
  add_custom_target(arch
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZERO_FINDER_SOURCE_DATE_EPOCH} CMAKE=${CMAKE_COMMAND}
            ${PROJECT_SOURCE_DIR}/packaging/make-arch ${PROJECT_BINARY_DIR}/${arch_name}
            ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/arch/PKGINFO
    COMMENT "Packing ${arch_name}"
    VERBATIM)
  add_dependencies(arch zero_finder)
endif()

# The zip and the tarball: the installed files, and only files (no folder
# entries, so that unpacking one never changes a folder that is already
# there), in name order, owned by root, with one time. They unpack where they
# are put, as `make install` lays the files out, with no folder of their own
# around them.
string(REGEX REPLACE "^.*[.](tar[.]gz|zip)$" "\\1" archive_format ${archive_name})
if(WIN32)
  set(archive_target zip)
else()
  set(archive_target tarball)
endif()
add_custom_target(${archive_target}
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZERO_FINDER_SOURCE_DATE_EPOCH}
          CMAKE=${CMAKE_COMMAND}
          ${PROJECT_SOURCE_DIR}/packaging/make-archive ${archive_format}
          ${PROJECT_BINARY_DIR}/${archive_name} ${PROJECT_BINARY_DIR} ${archive_options}
  COMMENT "Packing ${archive_name}"
  VERBATIM)
add_dependencies(${archive_target} zero_finder)

# The sources of the commit, by git archive; in a tree that is not a git
# clone (an export, or this very tarball unpacked) it says so and makes none.
add_custom_target(source-archive
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/make-source-archive
          ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}-src.tar.gz
          ${PROJECT_SOURCE_DIR} ${PROJECT_NAME}-${PROJECT_VERSION}
  VERBATIM)
