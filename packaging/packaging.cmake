# What is installed, the Windows exe's resources, and the release packages
# (`make package`). The version in project() is the one place it is written,
# the licence's copyright line is in LICENSE, and the release notes are in
# NEWS; everything here takes them from there.

include(GNUInstallDirs)
set(ZERO_FINDER_DESCRIPTION "Zero finder for f(x) = 5x + 3")
set(ZERO_FINDER_SUMMARY "find where f(x) = 5x + 3 crosses zero")
set(ZERO_FINDER_VENDOR "The zero_finder project")
set(ZERO_FINDER_MAINTAINER "The zero_finder project <zero_finder@project.invalid>")
string(TIMESTAMP ZERO_FINDER_DATE "%Y-%m-%d" UTC)  # from SOURCE_DATE_EPOCH

file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md)
if(NOT license_text MATCHES "\n(Copyright \\(c\\) ([0-9]+) ([^\n]+))\n\n(.*)$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDERS\" before its text")
endif()
set(ZERO_FINDER_COPYRIGHT "${CMAKE_MATCH_1}")
set(license_years "${CMAKE_MATCH_2}")
set(license_holders "${CMAKE_MATCH_3}")
set(license_terms "${CMAKE_MATCH_4}")

# Installed folders get the usual permissions whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # The exe's version information and its application manifest.
  enable_language(RC)
  configure_file(src/zero_finder.manifest.in zero_finder.manifest @ONLY)
  configure_file(src/zero_finder.rc.in zero_finder.rc @ONLY)
  target_sources(zero_finder PRIVATE ${PROJECT_BINARY_DIR}/zero_finder.rc)
  set_source_files_properties(${PROJECT_BINARY_DIR}/zero_finder.rc PROPERTIES
    OBJECT_DEPENDS ${PROJECT_BINARY_DIR}/zero_finder.manifest)

  # A folder to unpack anywhere: the exe, a short guide and the licence, both
  # in Windows text.
  configure_file(doc/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS zero_finder RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(archive_name ${PROJECT_NAME}-${PROJECT_VERSION}-win32.zip)
  set(archive_options "")
else()
  # One layout for `make install`, the tarball and the .deb: the program, its
  # manual page, and a documentation folder named after the Debian package.
  # Manual page and changelog are compressed with gzip -9n, as Debian has them
  # (no name, no time in the header); man reads them so everywhere.
  set(ZERO_FINDER_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/zero-finder)
  find_program(ZERO_FINDER_GZIP gzip REQUIRED)
  set(doc ${PROJECT_BINARY_DIR}/doc)
  file(MAKE_DIRECTORY ${doc})
  function(zero_finder_gzip file)
    execute_process(COMMAND ${ZERO_FINDER_GZIP} -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
  endfunction()

  configure_file(doc/zero_finder.1 zero_finder.1 @ONLY)
  configure_file(${PROJECT_BINARY_DIR}/zero_finder.1 ${doc}/zero_finder.1 COPYONLY)
  zero_finder_gzip(${doc}/zero_finder.1)

  # The release notes as a native Debian package's changelog.
  zero_finder_debian_changelog(changelog zero-finder "${ZERO_FINDER_MAINTAINER}")
  file(WRITE ${PROJECT_BINARY_DIR}/debian/changelog "${changelog}")
  file(WRITE ${doc}/changelog "${changelog}")
  zero_finder_gzip(${doc}/changelog)

  # The licence in Debian's machine-readable copyright format.
  string(STRIP "${license_terms}" terms)
  string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  file(WRITE ${doc}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${license_years} ${license_holders}\n"
    "License: Expat\n"
    " ${terms}\n")

  # For users: the README's introduction and the sections on what the program
  # does, not those on building it.
  execute_process(
    COMMAND awk -v "keep=|What it does at a terminal|Redirected output and no terminal|Licence|"
                "/^# / { on = 1 } /^## / { on = index(keep, \"|\" substr($0, 4) \"|\") } on"
                ${PROJECT_SOURCE_DIR}/README.md
    OUTPUT_FILE ${doc}/README.md
    COMMAND_ERROR_IS_FATAL ANY)

  # The program is installed stripped with `cmake --install --strip` (and
  # so by `make install` and in the packages), and then without the
  # compiler's name and version in .comment.
  install(CODE "set(zero_finder_folders [[${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man1;${ZERO_FINDER_DOCDIR}]])
    set(zero_finder_folders_record [[${PROJECT_BINARY_DIR}/install_folders.txt]])")
  install(CODE [[
    # The folders that this installation creates, deepest first, for
    # packaging/uninstall to remove again with the files in the manifest.
    set(created "")
    foreach(folder IN LISTS zero_finder_folders)
      set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
      while(NOT EXISTS "${path}")
        list(FIND created "${path}" known)
        if(known EQUAL -1)
          list(APPEND created "${path}")
        endif()
        get_filename_component(path "${path}" DIRECTORY)
      endwhile()
    endforeach()
    list(SORT created ORDER DESCENDING)
    list(JOIN created "\n" created)
    file(WRITE "${zero_finder_folders_record}" "${created}")
  ]])
  install(TARGETS zero_finder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zero_finder\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
  install(FILES ${doc}/zero_finder.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${doc}/README.md ${doc}/copyright ${doc}/changelog.gz DESTINATION ${ZERO_FINDER_DOCDIR})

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
  # Debian package names allow no underscore; the command keeps its name.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(deb_architecture amd64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|x86_64|AMD64)$")
    set(deb_architecture i386)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(deb_architecture arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    set(deb_architecture armhf)
  endif()
  if(deb_architecture)
    # Debian wants the long description in lines of under 80 columns.
    string(JOIN "\n" ZERO_FINDER_DEB_DESCRIPTION
      " zero_finder samples the linear function f(x) = 5x + 3 on a single-precision"
      " grid from -10 towards 10 in steps of 0.01 and prints the one place where its"
      " sign changes, in Italian. It then waits for one key press at the terminal,"
      " so that a window opened just for it stays readable, and exits with status 0.")
    configure_file(packaging/deb-control.in debian/control @ONLY)
    set(deb_name zero-finder_${PROJECT_VERSION}_${deb_architecture}.deb)
    add_custom_target(deb
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZERO_FINDER_SOURCE_DATE_EPOCH}
              CMAKE=${CMAKE_COMMAND}
              ${PROJECT_SOURCE_DIR}/packaging/make-deb ${PROJECT_BINARY_DIR}/${deb_name}
              ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/debian ${deb_architecture}
      COMMENT "Packing ${deb_name}"
      VERBATIM)
    add_dependencies(deb zero_finder)
  endif()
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

if(ZERO_FINDER_TESTS AND NOT WIN32)
  enable_testing()
  add_test(NAME man_page_lint
           COMMAND ${PROJECT_SOURCE_DIR}/packaging/lint-man-page ${PROJECT_BINARY_DIR}/zero_finder.1)
  set_tests_properties(man_page_lint PROPERTIES SKIP_RETURN_CODE 77)
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
    add_test(NAME program_hardening
             COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-hardening
                     $<TARGET_FILE:zero_finder> ${ZERO_FINDER_LINKAGE}
                     $<TARGET_OBJECTS:zero_finder> $<TARGET_OBJECTS:zero_scan> $<TARGET_OBJECTS:key_decode>)
  endif()
  # Every shell script parses under bash and is clean for shellcheck.
  add_test(NAME shell_scripts COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-scripts ${PROJECT_SOURCE_DIR})
  set_tests_properties(shell_scripts PROPERTIES SKIP_RETURN_CODE 77)
  # The install commands of the README and doc/HACKING.md are packaging/debian-packages'.
  add_test(NAME debian_packages COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-debian-packages ${PROJECT_SOURCE_DIR})
  set_tests_properties(debian_packages PROPERTIES SKIP_RETURN_CODE 77 LABELS lint)
endif()
