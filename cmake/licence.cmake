# The licence, from LICENSES/MIT.txt, the one place it is written: its copyright line,
# which the exe, the manual page and the guides repeat, and its terms. Sets
# ZERO_FINDER_COPYRIGHT ("Copyright (c) YEARS HOLDERS"), and
# ZERO_FINDER_LICENSE_YEARS, ZERO_FINDER_LICENSE_HOLDERS, ZERO_FINDER_LICENSE_TERMS.

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSES/MIT.txt)
file(READ ${PROJECT_SOURCE_DIR}/LICENSES/MIT.txt license_text)
if(NOT license_text MATCHES "\n(Copyright \\(c\\) ([0-9]+) ([^\n]+))\n\n(.*)$")
  message(FATAL_ERROR "LICENSES/MIT.txt has no line \"Copyright (c) YEAR HOLDERS\" before its text")
endif()
set(ZERO_FINDER_COPYRIGHT "${CMAKE_MATCH_1}")
set(ZERO_FINDER_LICENSE_YEARS "${CMAKE_MATCH_2}")
set(ZERO_FINDER_LICENSE_HOLDERS "${CMAKE_MATCH_3}")
set(ZERO_FINDER_LICENSE_TERMS "${CMAKE_MATCH_4}")
