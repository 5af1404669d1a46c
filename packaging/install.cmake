# What `cmake --install` (and so `make install` and every package) installs,
# and the documents it installs, generated from the sources. On POSIX systems
# the usual GNUInstallDirs layout: the program in CMAKE_INSTALL_BINDIR, its
# manual page in CMAKE_INSTALL_MANDIR, and the user's guide with the licence
# in CMAKE_INSTALL_DOCDIR. On Windows a folder to unpack anywhere.

include(GNUInstallDirs)
string(TIMESTAMP ZERO_FINDER_DATE "%Y-%m-%d" UTC)  # from SOURCE_DATE_EPOCH
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)

# Installed folders get the usual permissions whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # The exe, a short guide and the licence, both in Windows text.
  configure_file(doc/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS zero_finder RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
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

# For users: the README's introduction and the sections on what the program
# does, not those on building it.
execute_process(
  COMMAND awk -v "keep=|What it does at a terminal|Redirected output and no terminal|Licence|"
              "/^# / { on = 1 } /^## / { on = index(keep, \"|\" substr($0, 4) \"|\") } on"
              ${PROJECT_SOURCE_DIR}/README.md
  OUTPUT_FILE ${doc}/README.md
  COMMAND_ERROR_IS_FATAL ANY)

# The folders that an installation creates, deepest first, for
# packaging/uninstall to remove again with the files in the manifest.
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
install(TARGETS zero_finder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Installed stripped (`cmake --install --strip`, and so `make install` and
# the packages), the program goes without the compiler's name and version in
# .comment too.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zero_finder\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")
install(FILES ${doc}/zero_finder.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${doc}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
