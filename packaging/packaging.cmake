# What is installed, the Windows exe's resources, and the release packages
# (`make package`). The version in project() is the one place it is written;
# everything here takes it from there.

include(GNUInstallDirs)
set(ZERO_FINDER_DESCRIPTION "Zero finder for f(x) = 5x + 3")
set(ZERO_FINDER_VENDOR "The zero_finder project")
set(ZERO_FINDER_COPYRIGHT "Copyright (C) 2026 the zero_finder project")
set(ZERO_FINDER_MAINTAINER "The zero_finder project <zero_finder@project.invalid>")
string(TIMESTAMP ZERO_FINDER_DATE "%Y-%m-%d" UTC)  # from SOURCE_DATE_EPOCH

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

  # A folder to unpack anywhere: the exe and a short guide in Windows text.
  configure_file(doc/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS zero_finder RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  set(archive_name ${PROJECT_NAME}-${PROJECT_VERSION}-win32.zip)
  set(archive_options "")
else()
  configure_file(doc/zero_finder.1 zero_finder.1 @ONLY)
  install(TARGETS zero_finder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/zero_finder.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  string(TOLOWER ${CMAKE_SYSTEM_NAME} system_name)
  # A toolchain file may give the processor the name that users know it by.
  set(archive_processor ${CMAKE_SYSTEM_PROCESSOR})
  if(ZERO_FINDER_ARCHIVE_PROCESSOR)
    set(archive_processor ${ZERO_FINDER_ARCHIVE_PROCESSOR})
  endif()
  set(archive_name
      ${PROJECT_NAME}-${PROJECT_VERSION}-${system_name}-${archive_processor}.tar.gz)
  set(archive_options --strip)

  # The Debian package, by CPack (`cmake --build BUILD --target package`).
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
  set(CPACK_PACKAGE_VENDOR ${ZERO_FINDER_VENDOR})
  set(CPACK_PACKAGE_CONTACT ${ZERO_FINDER_MAINTAINER})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find where f(x) = 5x + 3 crosses zero")
  # Debian wants the long description in lines of under 80 columns.
  string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "zero_finder samples the linear function f(x) = 5x + 3 on a single-precision"
    "grid from -10 towards 10 in steps of 0.01 and prints the one place where its"
    "sign changes, in Italian. It then waits for one key press at the terminal,"
    "so that a window opened just for it stays readable, and exits with status 0.")
  set(CPACK_STRIP_FILES ON)
  # Debian package names allow no underscore; the command keeps its name.
  set(CPACK_DEBIAN_PACKAGE_NAME zero-finder)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_VERBATIM_VARIABLES ON)
  configure_file(packaging/cpack-options.cmake.in cpack-options.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-options.cmake)
  include(CPack)
endif()

# The zip and the tarball. CMake 3.25's CPack archives record the builder's
# user and group, take the members in directory order, and give a zip the
# local time zone's times; this step packs the installed files with all of
# those fixed. They unpack where they are put, as `make install` lays the
# files out, with no folder of their own around them.
string(REGEX REPLACE "^.*[.](tar[.]gz|zip)$" "\\1" archive_format ${archive_name})
add_custom_target(archive
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZERO_FINDER_SOURCE_DATE_EPOCH}
          CMAKE=${CMAKE_COMMAND}
          ${PROJECT_SOURCE_DIR}/packaging/make-archive ${archive_format}
          ${PROJECT_BINARY_DIR}/${archive_name} ${PROJECT_BINARY_DIR} ${archive_options}
  COMMENT "Packing ${archive_name}"
  VERBATIM)
add_dependencies(archive zero_finder)

if(ZERO_FINDER_TESTS AND NOT WIN32)
  enable_testing()
  add_test(NAME man_page_lint
           COMMAND ${PROJECT_SOURCE_DIR}/packaging/lint-man-page ${PROJECT_BINARY_DIR}/zero_finder.1)
  set_tests_properties(man_page_lint PROPERTIES SKIP_RETURN_CODE 77)
endif()
