# cmake/news.cmake cuts NEWS into entries whatever characters their text holds
# (brackets, semicolons, backslashes, ${...} and @...@ stay as written), gives
# the newest entry's date as the release's, writes the Debian changelog and
# the rpm one, and stops on a line that is neither a heading nor indented, and on a newest
# entry that is not for project()'s version.
#   cmake -DWORK=FOLDER -DNEWS_MODULE=cmake/news.cmake -P release_notes.cmake
# (-DCASE=... runs one configuration of the module, for the cases that must
# stop it.) WORK is made afresh, and removed again when every check holds.

if(DEFINED CASE)
  set(PROJECT_SOURCE_DIR ${WORK}/${CASE})
  set(PROJECT_VERSION 1.1.0)
  unset(ENV{SOURCE_DATE_EPOCH})
  include(${NEWS_MODULE})
  zero_finder_debian_changelog(changelog zero-finder "A Maintainer <m@example.org>")
  file(WRITE ${WORK}/${CASE}/changelog "${changelog}")
  zero_finder_rpm_changelog(changelog "A Maintainer <m@example.org>" 1)
  file(WRITE ${WORK}/${CASE}/rpm-changelog "${changelog}")
  file(WRITE ${WORK}/${CASE}/epoch "${ZERO_FINDER_SOURCE_DATE_EPOCH}")
  return()
endif()

file(REMOVE_RECURSE ${WORK})
set(failures 0)
macro(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# run CASE NEWS-TEXT: the module configured with that NEWS; sets status and output.
function(run case text)
  file(WRITE ${WORK}/${case}/NEWS "${text}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DCASE=${case} -DWORK=${WORK} -DNEWS_MODULE=${NEWS_MODULE}
            -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # CMake wraps its messages: compare them with their blanks run together.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  set(status "${status}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

set(odd [=[Brackets [like] these; a semicolon; a backslash \ and ${VAR} and @AT@, 100% and %{name}.]=])
string(JOIN "\n" news
  "zero_finder 1.1.0 (2028-02-29)"
  ""
  "  * ${odd}"
  "    A second line."
  ""
  "  * Another item."
  ""
  "zero_finder 1.0.0 (2026-12-20)"
  ""
  "  * The first release."
  "")
string(JOIN "\n" expected
  "zero-finder (1.1.0) unstable; urgency=medium"
  ""
  "  * ${odd}"
  "    A second line."
  ""
  "  * Another item."
  ""
  " -- A Maintainer <m@example.org>  Tue, 29 Feb 2028 00:00:00 +0000"
  ""
  "zero-finder (1.0.0) unstable; urgency=medium"
  ""
  "  * The first release."
  ""
  " -- A Maintainer <m@example.org>  Sun, 20 Dec 2026 00:00:00 +0000"
  "")
# rpm's: its items as "- " lines, and each % doubled, as rpm reads % as a
# macro.
string(JOIN "\n" expected_rpm
  "* Tue Feb 29 2028 A Maintainer <m@example.org> - 1.1.0-1"
  [=[- Brackets [like] these; a semicolon; a backslash \ and ${VAR} and @AT@, 100%% and %%{name}.]=]
  "  A second line."
  ""
  "- Another item."
  ""
  "* Sun Dec 20 2026 A Maintainer <m@example.org> - 1.0.0-1"
  "- The first release.")
run(good "${news}")
if(NOT status EQUAL 0)
  fail("NEWS of two entries: the configuration stopped:\n${output}")
else()
  file(READ ${WORK}/good/changelog changelog)
  if(NOT changelog STREQUAL expected)
    fail("The changelog differs.\nExpected:\n${expected}\nFound:\n${changelog}")
  endif()
  file(READ ${WORK}/good/rpm-changelog changelog)
  if(NOT changelog STREQUAL expected_rpm)
    fail("The rpm changelog differs.\nExpected:\n${expected_rpm}\nFound:\n${changelog}")
  endif()
  file(READ ${WORK}/good/epoch epoch)
  # 2028-02-29 00:00 UTC, a leap day.
  if(NOT epoch STREQUAL "1835395200")
    fail("The release's date: expected SOURCE_DATE_EPOCH 1835395200 (2028-02-29), found ${epoch}")
  endif()
endif()

run(unindented "zero_finder 1.1.0 (2028-02-29)\n\n  * An item.\nNot indented.\n")
if(status EQUAL 0 OR NOT output MATCHES "neither an entry's heading nor indented: Not indented[.]")
  fail("A line neither heading nor indented: expected the configuration to stop naming it, found status ${status}:\n${output}")
endif()

run(old "zero_finder 1.0.0 (2026-12-20)\n\n  * The first release.\n")
if(status EQUAL 0 OR NOT output MATCHES "add an entry for 1[.]1[.]0 at the top of NEWS")
  fail("A newest entry for another version: expected the configuration to stop, found status ${status}:\n${output}")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) of the release notes failed; kept in ${WORK}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "NEWS is cut into entries as written, dated, and checked")
