# The one reader of the legs' table, tests/legs.txt. It reads the columns by
# the names of its heading line ("# leg | ..."), never by their place, and
# stops on a row whose count of columns is not the heading's. Everything
# else asks it:
# - CMake (a project or a script): include() this file, then
#   zero_finder_legs(COLUMN...) sets, in the caller's scope,
#   ZERO_FINDER_LEG_NAMES to the legs in the table's order and, for each LEG
#   and each COLUMN named, LEG_<LEG>_<COLUMN> (upper case, "-" as "_"), the
#   list of the column's words (empty for "-").
# - Anything else: run it, naming the columns:
#     cmake [-DLEGS_TABLE=FILE] -P cmake/legs.cmake -- COLUMN...
#   prints a line per leg, in the table's order: the leg's value of each
#   COLUMN, "|" between them, words one blank apart, "" for "-". So
#   `-- leg` lists the legs, and `-- leg hosted` each leg with its runner.
#     cmake -DBUILD_LEG=LEG -P cmake/legs.cmake
#   configures LEG's build in build/LEG, as zero_finder_leg_configure()
#   says, and brings it up to date.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.22)  # run as a script
endif()
get_filename_component(ZERO_FINDER_LEGS_SOURCE ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(ZERO_FINDER_LEGS_TABLE ${ZERO_FINDER_LEGS_SOURCE}/tests/legs.txt)
if(DEFINED LEGS_TABLE)
  get_filename_component(ZERO_FINDER_LEGS_TABLE ${LEGS_TABLE} ABSOLUTE)
endif()

# Under CI (CI=true in the environment), every leg is required, its tests and
# its packages: a leg whose tools are missing fails rather than being
# skipped; and warnings are errors.
if("$ENV{CI}" STREQUAL "true")
  set(ZERO_FINDER_CI ON)
else()
  set(ZERO_FINDER_CI OFF)
endif()

# zero_finder_legs_read(): zero_finder_leg_columns, the heading's column
# names, and for each row R (0, 1, ...) zero_finder_leg_row_R, its cells
# stripped, "-" as ""; zero_finder_leg_rows, the count.
macro(zero_finder_legs_read)
  if(NOT EXISTS ${ZERO_FINDER_LEGS_TABLE})
    message(FATAL_ERROR "No legs' table ${ZERO_FINDER_LEGS_TABLE}.")
  endif()
  file(STRINGS ${ZERO_FINDER_LEGS_TABLE} zero_finder_leg_lines)
  set(zero_finder_leg_columns "")
  set(zero_finder_leg_rows 0)
  foreach(zero_finder_leg_line IN LISTS zero_finder_leg_lines)
    string(REPLACE "|" ";" zero_finder_leg_cells "${zero_finder_leg_line}")
    list(TRANSFORM zero_finder_leg_cells STRIP)
    if(zero_finder_leg_line MATCHES "^#[ \t]*leg[ \t]*\\|")
      list(TRANSFORM zero_finder_leg_cells REPLACE "^#[ \t]*" "")
      set(zero_finder_leg_columns ${zero_finder_leg_cells})
    elseif(zero_finder_leg_line MATCHES "^[a-z]")
      list(LENGTH zero_finder_leg_columns zero_finder_leg_count)
      list(LENGTH zero_finder_leg_cells zero_finder_leg_cell_count)
      if(zero_finder_leg_count EQUAL 0)
        message(FATAL_ERROR "${ZERO_FINDER_LEGS_TABLE}: a row before the heading line \"# leg | ...\": ${zero_finder_leg_line}")
      elseif(NOT zero_finder_leg_cell_count EQUAL zero_finder_leg_count)
        message(FATAL_ERROR "${ZERO_FINDER_LEGS_TABLE}: a row of ${zero_finder_leg_cell_count} columns, "
                            "expected the heading's ${zero_finder_leg_count} (${zero_finder_leg_columns}): ${zero_finder_leg_line}")
      endif()
      list(TRANSFORM zero_finder_leg_cells REPLACE "^-$" "")
      set(zero_finder_leg_row_${zero_finder_leg_rows} "${zero_finder_leg_cells}")
      math(EXPR zero_finder_leg_rows "${zero_finder_leg_rows} + 1")
    endif()
  endforeach()
  if(zero_finder_leg_rows EQUAL 0)
    message(FATAL_ERROR "${ZERO_FINDER_LEGS_TABLE}: no legs.")
  endif()
endmacro()

# zero_finder_legs_column(NAME OUT): OUT, the place of the column NAME.
macro(zero_finder_legs_column name out)
  list(FIND zero_finder_leg_columns "${name}" ${out})
  if(${out} LESS 0)
    string(REPLACE ";" ", " zero_finder_leg_named "${zero_finder_leg_columns}")
    message(FATAL_ERROR "${ZERO_FINDER_LEGS_TABLE}: no column ${name} (its columns: ${zero_finder_leg_named}).")
  endif()
endmacro()

macro(zero_finder_legs)
  zero_finder_legs_read()
  zero_finder_legs_column(leg zero_finder_leg_at)
  set(ZERO_FINDER_LEG_NAMES "")
  math(EXPR zero_finder_leg_last "${zero_finder_leg_rows} - 1")
  foreach(zero_finder_leg_row RANGE ${zero_finder_leg_last})
    list(GET zero_finder_leg_row_${zero_finder_leg_row} ${zero_finder_leg_at} zero_finder_leg)
    list(APPEND ZERO_FINDER_LEG_NAMES ${zero_finder_leg})
    foreach(zero_finder_leg_name IN ITEMS ${ARGN})
      zero_finder_legs_column(${zero_finder_leg_name} zero_finder_leg_place)
      list(GET zero_finder_leg_row_${zero_finder_leg_row} ${zero_finder_leg_place} zero_finder_leg_words)
      string(TOUPPER "${zero_finder_leg_name}" zero_finder_leg_variable)
      string(REPLACE "-" "_" zero_finder_leg_variable "${zero_finder_leg_variable}")
      separate_arguments(LEG_${zero_finder_leg}_${zero_finder_leg_variable} UNIX_COMMAND "${zero_finder_leg_words}")
    endforeach()
  endforeach()
  if(CMAKE_PROJECT_NAME)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZERO_FINDER_LEGS_TABLE})
  endif()
endmacro()

# zero_finder_leg_lacks(LEG OUT): OUT, the tools of LEG that are not on PATH
# (only PATH is searched, so that a PATH of its own hides a leg's tools). It
# needs zero_finder_legs(tools) first.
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

# zero_finder_leg_configure(LEG FOLDER OUT): OUT, the command that
# configures LEG's build in FOLDER, as every leg's but the native one is
# configured: the preset leg with the leg's toolchain file, cmake/LEG.cmake,
# and without the tests where the leg runs no unit tests (its other tests run
# against its program alone). The native leg's is the preset native's. It
# needs zero_finder_legs(tests) first.
function(zero_finder_leg_configure leg folder out)
  if(leg STREQUAL "native")
    # The native build, as make builds it (its packages' build).
    set(${out} ${CMAKE_COMMAND} --preset native -S ${ZERO_FINDER_LEGS_SOURCE} -B ${folder} PARENT_SCOPE)
    return()
  endif()
  set(toolchain ${ZERO_FINDER_LEGS_SOURCE}/cmake/${leg}.cmake)
  if(NOT EXISTS ${toolchain})
    message(FATAL_ERROR "The leg ${leg} of ${ZERO_FINDER_LEGS_TABLE} has no toolchain file, cmake/${leg}.cmake.")
  endif()
  set(command ${CMAKE_COMMAND} --preset leg -S ${ZERO_FINDER_LEGS_SOURCE} -B ${folder} --toolchain ${toolchain})
  if(NOT "unit" IN_LIST LEG_${leg}_TESTS)
    list(APPEND command -DBUILD_TESTING=OFF)
  endif()
  set(${out} ${command} PARENT_SCOPE)
endfunction()

# Asked from outside: cmake -P cmake/legs.cmake -- COLUMN...
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED BUILD_LEG)
  # cmake -DBUILD_LEG=LEG -P cmake/legs.cmake: LEG's build, in build/LEG,
  # configured and brought up to date.
  zero_finder_legs(tests)
  if(NOT BUILD_LEG IN_LIST ZERO_FINDER_LEG_NAMES OR BUILD_LEG STREQUAL "native")
    message(FATAL_ERROR "No leg ${BUILD_LEG} with a build of its own in ${ZERO_FINDER_LEGS_TABLE}.")
  endif()
  zero_finder_leg_configure(${BUILD_LEG} ${ZERO_FINDER_LEGS_SOURCE}/build/${BUILD_LEG} configure)
  execute_process(COMMAND ${configure} --log-level=NOTICE WORKING_DIRECTORY ${ZERO_FINDER_LEGS_SOURCE}
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${ZERO_FINDER_LEGS_SOURCE}/build/${BUILD_LEG}
                  COMMAND_ERROR_IS_FATAL ANY)
elseif(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(asked "")
  set(after_dashes OFF)
  math(EXPR last_argument "${CMAKE_ARGC} - 1")
  foreach(argument RANGE ${last_argument})
    if(after_dashes)
      list(APPEND asked "${CMAKE_ARGV${argument}}")
    elseif(CMAKE_ARGV${argument} STREQUAL "--")
      set(after_dashes ON)
    endif()
  endforeach()
  if(NOT asked)
    message(FATAL_ERROR "Name the columns: cmake -P cmake/legs.cmake -- COLUMN... (for example -- leg hosted)")
  endif()
  zero_finder_legs_read()
  set(places "")
  foreach(name IN LISTS asked)
    zero_finder_legs_column(${name} place)
    list(APPEND places ${place})
  endforeach()
  set(answer "")
  math(EXPR last_row "${zero_finder_leg_rows} - 1")
  foreach(row RANGE ${last_row})
    set(values "")
    foreach(place IN LISTS places)
      list(GET zero_finder_leg_row_${row} ${place} value)
      string(REGEX REPLACE "[ \t]+" " " value "${value}")
      list(APPEND values "${value}")
    endforeach()
    list(JOIN values "|" line)
    string(APPEND answer "${line}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${answer}")
endif()
