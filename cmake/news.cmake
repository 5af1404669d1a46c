# The release notes, NEWS, newest entry first, and the release's date. Each
# entry starts with a line
#   zero_finder VERSION (YYYY-MM-DD)
# and its text follows, every line indented or empty. Sets:
#   ZERO_FINDER_NEWS_COUNT         how many entries there are
#   ZERO_FINDER_NEWS_VERSION_<I>, ZERO_FINDER_NEWS_DATE_<I>, ZERO_FINDER_NEWS_TEXT_<I>
#                                  entry I (0 the newest), its text as written
#   ZERO_FINDER_SOURCE_DATE_EPOCH  the time stamped on what is generated
# and stops the configuration when the newest entry is not for project()'s
# version. The text is cut into entries as one string, never a list, so that
# whatever characters it holds stay as they are.

set(news_file ${PROJECT_SOURCE_DIR}/NEWS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${news_file})
file(READ ${news_file} news_text)
set(news_heading "^zero_finder ([0-9]+[.][0-9]+[.][0-9]+) [(]([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])[)]\n")
set(ZERO_FINDER_NEWS_COUNT 0)
while(NOT news_text STREQUAL "")
  if(NOT news_text MATCHES "${news_heading}")
    string(REGEX MATCH "^[^\n]*" line "${news_text}")
    message(FATAL_ERROR "NEWS: a line that is neither an entry's heading nor indented:\n  ${line}")
  endif()
  set(entry ${ZERO_FINDER_NEWS_COUNT})
  set(ZERO_FINDER_NEWS_VERSION_${entry} ${CMAKE_MATCH_1})
  set(ZERO_FINDER_NEWS_DATE_${entry} ${CMAKE_MATCH_2})
  string(LENGTH "${CMAKE_MATCH_0}" heading_length)
  string(SUBSTRING "${news_text}" ${heading_length} -1 news_text)
  # The entry's text runs to the next heading, or to the end.
  string(FIND "${news_text}" "\nzero_finder " next)
  if(next EQUAL -1)
    set(body "${news_text}")
    set(news_text "")
  else()
    math(EXPR next "${next} + 1")
    string(SUBSTRING "${news_text}" 0 ${next} body)
    string(SUBSTRING "${news_text}" ${next} -1 news_text)
  endif()
  if("\n${body}" MATCHES "\n([^ \n][^\n]*)")
    message(FATAL_ERROR "NEWS: a line that is neither an entry's heading nor indented:\n  ${CMAKE_MATCH_1}")
  endif()
  set(ZERO_FINDER_NEWS_TEXT_${entry} "${body}")
  math(EXPR ZERO_FINDER_NEWS_COUNT "${ZERO_FINDER_NEWS_COUNT} + 1")
endwhile()
if(ZERO_FINDER_NEWS_COUNT EQUAL 0)
  message(FATAL_ERROR "NEWS has no entry: its newest entry gives the release's date")
endif()
if(NOT ZERO_FINDER_NEWS_VERSION_0 VERSION_EQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest entry in NEWS is for ${ZERO_FINDER_NEWS_VERSION_0}, but project() "
                      "says ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION} at the top of NEWS.")
endif()

# zero_finder_days_since_1970(OUT YYYY-MM-DD): the days from 1970-01-01 to
# that date of the Gregorian calendar (CMake reads no dates, it only writes
# them).
function(zero_finder_days_since_1970 out date)
  string(REGEX MATCH "^([0-9]+)-0*([0-9]+)-0*([0-9]+)$" date "${date}")
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  # Count from 1 March, so that the leap day comes last in its year.
  if(month GREATER 2)
    math(EXPR m "${month} - 3")
    set(y ${year})
  else()
    math(EXPR m "${month} + 9")
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${CMAKE_MATCH_3} - 1 - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# The time stamped on what is generated from the sources (the manual page's
# date, the members of the packages): SOURCE_DATE_EPOCH when the caller sets
# it, else the newest entry's date at 00:00 UTC, as Debian takes it from the
# changelog. So a clone, an export of the commit and the source tarball all
# give the same bytes, at any time.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"$ENV{SOURCE_DATE_EPOCH}\", not a count of seconds")
  endif()
  set(ZERO_FINDER_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  zero_finder_days_since_1970(news_days ${ZERO_FINDER_NEWS_DATE_0})
  math(EXPR ZERO_FINDER_SOURCE_DATE_EPOCH "${news_days} * 86400")
endif()
# string(TIMESTAMP) and the packaging steps read it from the environment.
set(ENV{SOURCE_DATE_EPOCH} "${ZERO_FINDER_SOURCE_DATE_EPOCH}")

# zero_finder_news_date(OUT ENTRY FORMAT): the day of NEWS entry ENTRY (0 is
# the newest), in string(TIMESTAMP)'s FORMAT.
function(zero_finder_news_date out entry format)
  zero_finder_days_since_1970(days ${ZERO_FINDER_NEWS_DATE_${entry}})
  math(EXPR seconds "${days} * 86400")
  set(ENV{SOURCE_DATE_EPOCH} ${seconds})
  string(TIMESTAMP date "${format}" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${ZERO_FINDER_SOURCE_DATE_EPOCH}")
  set(${out} "${date}" PARENT_SCOPE)
endfunction()

# zero_finder_debian_changelog(OUT PACKAGE MAINTAINER): NEWS in the format of
# debian/changelog, for a native package.
function(zero_finder_debian_changelog out package maintainer)
  set(changelog "")
  math(EXPR last "${ZERO_FINDER_NEWS_COUNT} - 1")
  foreach(entry RANGE ${last})
    zero_finder_news_date(date ${entry} "%a, %d %b %Y %H:%M:%S +0000")
    string(STRIP "${ZERO_FINDER_NEWS_TEXT_${entry}}" body)
    if(entry GREATER 0)
      string(APPEND changelog "\n")
    endif()
    string(APPEND changelog "${package} (${ZERO_FINDER_NEWS_VERSION_${entry}}) unstable; urgency=medium\n\n"
           "  ${body}\n\n -- ${maintainer}  ${date}\n")
  endforeach()
  set(${out} "${changelog}" PARENT_SCOPE)
endfunction()

# zero_finder_rpm_changelog(OUT MAINTAINER RELEASE): NEWS as the %changelog
# of rpm's build file: each entry's heading "* Sun Dec 20 2026 MAINTAINER -
# VERSION-RELEASE", its items as "- " lines (a line that starts with * would
# head an entry), and each % doubled (rpm would expand it as a macro).
function(zero_finder_rpm_changelog out maintainer release)
  set(changelog "")
  math(EXPR last "${ZERO_FINDER_NEWS_COUNT} - 1")
  foreach(entry RANGE ${last})
    zero_finder_news_date(date ${entry} "%a %b %d %Y")
    string(STRIP "${ZERO_FINDER_NEWS_TEXT_${entry}}" body)
    string(REPLACE "\n  " "\n" body "\n${body}")
    string(REPLACE "\n* " "\n- " body "${body}")
    string(REPLACE "%" "%%" body "${body}")
    if(entry GREATER 0)
      string(APPEND changelog "\n\n")
    endif()
    string(APPEND changelog "* ${date} ${maintainer} - ${ZERO_FINDER_NEWS_VERSION_${entry}}-${release}${body}")
  endforeach()
  set(${out} "${changelog}" PARENT_SCOPE)
endfunction()
