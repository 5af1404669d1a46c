# The release notes, NEWS, newest entry first. Each entry starts with a line
#   zero_finder VERSION (YYYY-MM-DD)
# followed by its text, every line indented. Sets:
#   ZERO_FINDER_NEWS_VERSION, ZERO_FINDER_NEWS_DATE   of the newest entry
#   ZERO_FINDER_NEWS_EPOCH     that date at 00:00 UTC, in seconds since 1970
#   ZERO_FINDER_NEWS           the list of the entries' versions, newest first
# and stops the configuration when the newest entry is not for project()'s
# version.

set(news_file ${PROJECT_SOURCE_DIR}/NEWS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${news_file})
set(news_heading "^zero_finder ([0-9]+[.][0-9]+[.][0-9]+) [(]([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])[)]$")

# zero_finder_days_since_1970(OUT YEAR MONTH DAY): the days from 1970-01-01 to
# that date of the Gregorian calendar (years from 1970 on).
function(zero_finder_days_since_1970 out year month day)
  # Count from 1 March, so that the leap day comes last in its year.
  if(month GREATER 2)
    math(EXPR m "${month} - 3")
    set(y ${year})
  else()
    math(EXPR m "${month} + 9")
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${day} - 1 - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# A list holds no semicolon, and brackets change how it splits: while the
# text goes through lists, its own are characters 30, 28 and 29.
macro(zero_finder_news_list_characters)
  string(ASCII 30 semicolon)
  string(ASCII 28 open_bracket)
  string(ASCII 29 close_bracket)
endmacro()

function(zero_finder_news_hide_list_characters name)
  zero_finder_news_list_characters()
  string(REPLACE ";" "${semicolon}" text "${${name}}")
  string(REPLACE "[" "${open_bracket}" text "${text}")
  string(REPLACE "]" "${close_bracket}" text "${text}")
  set(${name} "${text}" PARENT_SCOPE)
endfunction()

function(zero_finder_news_show_list_characters name)
  zero_finder_news_list_characters()
  string(REPLACE "${semicolon}" ";" text "${${name}}")
  string(REPLACE "${open_bracket}" "[" text "${text}")
  string(REPLACE "${close_bracket}" "]" text "${text}")
  set(${name} "${text}" PARENT_SCOPE)
endfunction()

# zero_finder_news_entries(OUT): the entries, each as
# "VERSION|YYYY-MM-DD|text lines joined by \n".
function(zero_finder_news_entries out)
  file(READ ${news_file} text)
  zero_finder_news_hide_list_characters(text)
  string(REPLACE "\n" ";" lines "${text}")
  set(entries "")
  set(entry "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${news_heading}")
      if(entry)
        list(APPEND entries "${entry}")
      endif()
      set(entry "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}|")
    elseif(line MATCHES "^[^ ]")
      message(FATAL_ERROR "NEWS: a line that is neither an entry's heading nor indented:\n  ${line}")
    elseif(entry)
      string(APPEND entry "${line}\n")
    endif()
  endforeach()
  if(entry)
    list(APPEND entries "${entry}")
  endif()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

zero_finder_news_entries(news_entries)
if(NOT news_entries)
  message(FATAL_ERROR "NEWS has no entry: its newest entry gives the release's date")
endif()
list(GET news_entries 0 newest)
string(REGEX MATCH "^([^|]*)[|]([0-9]+)-([0-9]+)-([0-9]+)" newest "${newest}")
set(ZERO_FINDER_NEWS_VERSION ${CMAKE_MATCH_1})
set(ZERO_FINDER_NEWS_DATE ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4})
math(EXPR news_month "1${CMAKE_MATCH_3} - 100")  # no leading zero
math(EXPR news_day "1${CMAKE_MATCH_4} - 100")
zero_finder_days_since_1970(news_days ${CMAKE_MATCH_2} ${news_month} ${news_day})
math(EXPR ZERO_FINDER_NEWS_EPOCH "${news_days} * 86400")
if(NOT ZERO_FINDER_NEWS_VERSION VERSION_EQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest entry in NEWS is for ${ZERO_FINDER_NEWS_VERSION}, but project() "
                      "says ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION} at the top of NEWS.")
endif()

# zero_finder_debian_changelog(OUT PACKAGE MAINTAINER): NEWS in the format of
# debian/changelog, for a native package.
function(zero_finder_debian_changelog out package maintainer)
  set(weekdays Thu Fri Sat Sun Mon Tue Wed)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(changelog "")
  foreach(entry IN LISTS news_entries)
    string(REGEX MATCH "^([^|]*)[|]([0-9]+)-([0-9]+)-([0-9]+)[|](.*)$" entry "${entry}")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    set(month_text ${CMAKE_MATCH_3})
    set(day_text ${CMAKE_MATCH_4})
    string(STRIP "${CMAKE_MATCH_5}" body)
    math(EXPR month "1${month_text} - 100")
    math(EXPR day "1${day_text} - 100")
    zero_finder_days_since_1970(days ${year} ${month} ${day})
    math(EXPR weekday "${days} % 7")
    math(EXPR month_index "${month} - 1")
    list(GET weekdays ${weekday} weekday_name)
    list(GET months ${month_index} month_name)
    if(changelog)
      string(APPEND changelog "\n")
    endif()
    string(APPEND changelog "${package} (${version}) unstable; urgency=medium\n\n  ${body}\n\n"
           " -- ${maintainer}  ${weekday_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000\n")
  endforeach()
  zero_finder_news_show_list_characters(changelog)
  set(${out} "${changelog}" PARENT_SCOPE)
endfunction()
