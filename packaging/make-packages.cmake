# make package: the release packages of each leg that makes some (the
# "release-files" column of tests/legs.txt, each a kind of
# packaging/package-kinds.cmake), then dist/ with the files of those kinds,
# and their SHA256SUMS:
#   cmake -P packaging/make-packages.cmake
# Each leg's packages are built in build/package/LEG, configured afresh as
# every leg's build is (cmake/legs.cmake), without the tests, with the usual umask, and without the
# CFLAGS, CXXFLAGS, CPPFLAGS and LDFLAGS of the environment: the release
# build sets its own flags. A leg whose tools are missing is skipped, saying
# which packages it needs; under CI (CI=true), that fails.
cmake_minimum_required(VERSION 3.21)
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${source}/cmake/legs.cmake)
include(${source}/packaging/package-kinds.cmake)
zero_finder_legs(build-deps tools tests release-files)
set(dist ${source}/dist)
file(REMOVE_RECURSE ${dist})
set(made "")
set(skipped "")
foreach(leg IN LISTS ZERO_FINDER_LEG_NAMES)
  if(NOT LEG_${leg}_RELEASE_FILES)
    continue()
  endif()
  zero_finder_leg_lacks(${leg} lacking)
  if(lacking)
    string(JOIN " " packages ${LEG_${leg}_BUILD_DEPS})
    message(NOTICE "Skipped the ${leg} packages (${LEG_${leg}_RELEASE_FILES}), for want of ${packages}.")
    list(APPEND skipped ${leg})
    continue()
  endif()
  set(build ${source}/build/package/${leg})
  set(made_here "")
  foreach(target IN LISTS LEG_${leg}_RELEASE_FILES)
    zero_finder_package_kind_of(${target} "The ${leg} leg of tests/legs.txt")
    list(APPEND made_here ${build}/${PACKAGE_${target}_FILES})
  endforeach()
  file(REMOVE_RECURSE ${build}/CMakeFiles)
  file(GLOB old ${made_here})
  file(REMOVE ${old} ${build}/CMakeCache.txt)
  zero_finder_leg_configure(${leg} ${build} configure)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS
            ${configure} --log-level=NOTICE -DBUILD_TESTING=OFF -DZERO_FINDER_REPRODUCIBLE=ON
    WORKING_DIRECTORY ${source} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND sh -c "umask 022 && exec \"$@\"" sh
                          ${CMAKE_COMMAND} --build ${build} --target ${LEG_${leg}_RELEASE_FILES}
                  COMMAND_ERROR_IS_FATAL ANY)
  foreach(target IN LISTS LEG_${leg}_RELEASE_FILES)
    file(GLOB packages ${build}/${PACKAGE_${target}_FILES})
    if(NOT packages AND NOT PACKAGE_${target}_MAY_MAKE_NONE)
      message(FATAL_ERROR "The ${leg} leg's target ${target} made no file ${PACKAGE_${target}_FILES} in ${build}.")
    endif()
    file(COPY ${packages} DESTINATION ${dist})
  endforeach()
endforeach()

file(GLOB packages RELATIVE ${dist} ${dist}/*)
list(SORT packages)
set(sums "")
foreach(package IN LISTS packages)
  file(SHA256 ${dist}/${package} sum)
  string(APPEND sums "${sum}  ${package}\n")
endforeach()
file(WRITE ${dist}/SHA256SUMS "${sums}")
message("${sums}")
if(skipped AND ZERO_FINDER_CI)
  message(FATAL_ERROR "Under CI every leg's packages are required; skipped: ${skipped}.")
endif()
