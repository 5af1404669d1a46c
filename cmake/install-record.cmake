# The record of what `make install` installed, one per prefix, and its
# removal by `make uninstall`:
#   cmake -DBUILD=FOLDER -DRECORD=FOLDER -DPREFIX=PREFIX -P install-record.cmake
#     adds the files of the build folder's install manifest and the folders
#     that the installation created (install_folders.txt beside it) to
#     RECORD/KEY/files.txt and folders.txt, KEY naming PREFIX; installs into
#     one prefix add up. Run as root in a tree that a user owns, it then gives
#     the build folders and the record back to that user, so that root leaves
#     nothing in the tree that the user cannot write.
#   cmake -DRECORD=FOLDER -DPREFIX=PREFIX -DUNINSTALL=ON -P install-record.cmake
#     removes the files recorded for PREFIX, then the recorded folders,
#     deepest first and only once empty, then that record.
get_filename_component(prefix "${PREFIX}" ABSOLUTE)
string(REGEX REPLACE "[^A-Za-z0-9._-]" "_" key "${prefix}")
set(record "${RECORD}/${key}")

if(UNINSTALL)
  if(NOT EXISTS "${record}/files.txt")
    message("Nothing to uninstall from ${prefix}: make install PREFIX=${prefix} records what it installs.")
    return()
  endif()
  file(STRINGS "${record}/files.txt" files)
  foreach(file IN LISTS files)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
      file(REMOVE "${file}")
      if(EXISTS "${file}")
        message(FATAL_ERROR "Could not remove ${file}: make uninstall needs the rights that make install had.")
      endif()
      message("Removed ${file}")
    endif()
  endforeach()
  if(EXISTS "${record}/folders.txt")
    file(STRINGS "${record}/folders.txt" folders)
    foreach(folder IN LISTS folders)
      file(GLOB left "${folder}/*" "${folder}/.*")
      if(IS_DIRECTORY "${folder}" AND NOT left)
        file(REMOVE_RECURSE "${folder}")  # an empty folder
        message("Removed ${folder}/")
      elseif(IS_DIRECTORY "${folder}")
        message("Left ${folder}/: it holds other files")
      endif()
    endforeach()
  endif()
  file(REMOVE_RECURSE "${record}")
  file(GLOB others "${RECORD}/*")
  if(NOT others)
    file(REMOVE_RECURSE "${RECORD}")
  endif()
  return()
endif()

# add(LIST_FILE NEW_FILE): the entries of both, each once, in reverse order,
# which puts a folder before its parent.
function(add list new)
  set(entries "")
  foreach(file IN ITEMS "${list}" "${new}")
    if(EXISTS "${file}")
      file(STRINGS "${file}" lines)
      list(APPEND entries ${lines})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES entries)
  list(SORT entries ORDER DESCENDING)
  list(JOIN entries "\n" entries)
  file(WRITE "${list}" "${entries}\n")
endfunction()

if(NOT EXISTS "${BUILD}/install_manifest.txt")
  message(FATAL_ERROR "No ${BUILD}/install_manifest.txt to record.")
endif()
file(MAKE_DIRECTORY "${record}")
add("${record}/files.txt" "${BUILD}/install_manifest.txt")
add("${record}/folders.txt" "${BUILD}/install_folders.txt")
file(WRITE "${record}/prefix.txt" "${prefix}\n")
message("Recorded in ${record}/: make uninstall PREFIX=${PREFIX} removes what was installed.")

# Root in a user's tree: the tree's owner gets back what the install wrote.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ls -nd . OUTPUT_VARIABLE tree OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^[^ ]+ +[^ ]+ +([0-9]+) +([0-9]+).*$" "\\1:\\2" owner "${tree}")
get_filename_component(builds "${BUILD}" DIRECTORY)
if(uid STREQUAL "0" AND NOT owner MATCHES "^0:")
  execute_process(COMMAND chown -R ${owner} "${builds}" "${RECORD}" COMMAND_ERROR_IS_FATAL ANY)
endif()
