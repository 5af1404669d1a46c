# What `cmake --install` (and so `make install` and every package) installs,
# and the documents it installs. On POSIX systems the usual GNUInstallDirs
# layout, in three components that `cmake --install --component` installs
# apart: Runtime, the program in CMAKE_INSTALL_BINDIR; Manual, its manual page
# in CMAKE_INSTALL_MANDIR; Documentation, README.md as the sources have it
# (so that a packager's own copy of README.md is the same file) in
# CMAKE_INSTALL_DOCDIR, and with ZERO_FINDER_INSTALL_LICENSE, as the project's
# own packages have it, the licence's text (LICENSES/MIT.txt) beside it as
# LICENSE: a distribution installs the licence its own way. On Windows a folder to unpack anywhere.

include(GNUInstallDirs)
string(TIMESTAMP ZERO_FINDER_DATE "%Y-%m-%d" UTC)  # from SOURCE_DATE_EPOCH

# Installed folders get the usual permissions whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # The exe, a short guide and the licence, both in Windows text.
  configure_file(doc/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSES/MIT.txt LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS zero_finder RUNTIME DESTINATION . COMPONENT Runtime)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .
          COMPONENT Documentation)
  return()
endif()

# The manual page is compressed with gzip -9n, as Debian has it (no name, no
# time in the header); man reads it so everywhere.
find_program(ZERO_FINDER_GZIP gzip REQUIRED)
set(doc ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${doc})
configure_file(doc/zero_finder.1 zero_finder.1 @ONLY)
configure_file(${PROJECT_BINARY_DIR}/zero_finder.1 ${doc}/zero_finder.1 COPYONLY)
execute_process(COMMAND ${ZERO_FINDER_GZIP} -9nf ${doc}/zero_finder.1 COMMAND_ERROR_IS_FATAL ANY)

# The folders that an installation of every component creates, deepest
# first, for make uninstall (cmake/install-record.cmake) to remove again with
# the files in the manifest.
install(CODE "set(zero_finder_folders [[${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man1;${CMAKE_INSTALL_DOCDIR}]])
  set(zero_finder_folders_record [[${PROJECT_BINARY_DIR}/install_folders.txt]])")
install(CODE [[
  set(created "")
  foreach(folder IN LISTS zero_finder_folders)
    if(IS_ABSOLUTE "${folder}")
      set(path "$ENV{DESTDIR}${folder}")
    else()
      set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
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
install(TARGETS zero_finder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
# Installed stripped (`cmake --install --strip`, and so `make install` and
# the packages), the program goes without the compiler's name and version in
# .comment too.
# CMAKE_INSTALL_BINDIR may be absolute (Nix's style), as install() takes it.
install(CODE "set(zero_finder_bindir [[${CMAKE_INSTALL_BINDIR}]])
  set(zero_finder_objcopy [[${CMAKE_OBJCOPY}]])" COMPONENT Runtime)
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    if(NOT IS_ABSOLUTE "${zero_finder_bindir}")
      set(zero_finder_bindir "${CMAKE_INSTALL_PREFIX}/${zero_finder_bindir}")
    endif()
    execute_process(COMMAND "${zero_finder_objcopy}" --remove-section=.comment
                            "$ENV{DESTDIR}${zero_finder_bindir}/zero_finder"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
]] COMPONENT Runtime)
install(FILES ${doc}/zero_finder.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Manual)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Documentation)
if(ZERO_FINDER_INSTALL_LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSES/MIT.txt DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE
          COMPONENT Documentation)
endif()
