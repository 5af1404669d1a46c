# The legs of make test, as tests/legs.txt lists them (its header says what
# each column holds). zero_finder_legs() sets, in the caller's scope,
# ZERO_FINDER_LEG_NAMES to the legs in the table's order and, for each LEG,
# LEG_<LEG>_BUILD_DEPS, LEG_<LEG>_TOOLS, LEG_<LEG>_RUNNER, LEG_<LEG>_TESTS and
# LEG_<LEG>_RELEASE_FILES, each a list of its column's words
# (empty for "-").
set(ZERO_FINDER_LEGS_TABLE ${CMAKE_CURRENT_LIST_DIR}/../tests/legs.txt)

# Under CI (CI=true in the environment), every leg is required, its tests and
# its packages: a leg whose tools are missing fails rather than being
# skipped; and warnings are errors.
if("$ENV{CI}" STREQUAL "true")
  set(ZERO_FINDER_CI ON)
else()
  set(ZERO_FINDER_CI OFF)
endif()

macro(zero_finder_legs)
  file(STRINGS ${ZERO_FINDER_LEGS_TABLE} zero_finder_leg_rows REGEX "^[a-z]")
  set(ZERO_FINDER_LEG_NAMES "")
  foreach(row IN LISTS zero_finder_leg_rows)
    string(REPLACE "|" ";" row "${row}")
    list(LENGTH row count)
    if(NOT count EQUAL 7)
      message(FATAL_ERROR "${ZERO_FINDER_LEGS_TABLE}: a row has ${count} columns, not 7: ${row}")
    endif()
    list(GET row 0 leg)
    string(STRIP "${leg}" leg)
    list(APPEND ZERO_FINDER_LEG_NAMES ${leg})
    set(column 1)
    foreach(field IN ITEMS BUILD_DEPS TOOLS RUNNER TESTS RELEASE_FILES HOSTED)
      list(GET row ${column} words)
      string(STRIP "${words}" words)
      if(words STREQUAL "-")
        set(words "")
      endif()
      separate_arguments(LEG_${leg}_${field} UNIX_COMMAND "${words}")
      math(EXPR column "${column} + 1")
    endforeach()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZERO_FINDER_LEGS_TABLE})
endmacro()

# zero_finder_leg_lacks(LEG OUT): OUT, the tools of LEG that are not on PATH
# (only PATH is searched, so that a PATH of its own hides a leg's tools).
function(zero_finder_leg_lacks leg out)
  set(lacking "")
  foreach(tool IN LISTS LEG_${leg}_TOOLS)
    unset(tool_path)  # find_program() looks no further once it is set
    find_program(tool_path ${tool} NO_CACHE NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
    if(NOT tool_path)
      list(APPEND lacking ${tool})
    endif()
  endforeach()
  set(${out} "${lacking}" PARENT_SCOPE)
endfunction()
