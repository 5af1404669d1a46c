# The kinds of release package, each declared once, here: its CMake target
# (packaging/packages.cmake; named in the release-files column of the legs
# that make it), the names of the files it makes (a glob), the script that
# makes them, and the tests that check them:
#   zero_finder_package_kind(TARGET FILES GLOB MAKE SCRIPT
#                            TEST NAME SCRIPT [ARGUMENT...]... [LOCK RESOURCE]
#                            [MAY_MAKE_NONE])
# make package copies each leg's files of these kinds into dist/, and
# tests/CMakeLists.txt registers each TEST of a kind for each leg that makes
# it, as package.LEG_TARGET ("-" as NAME) or package.LEG_TARGET_NAME. In a
# test's arguments DIST is dist/, PACKAGE_BUILD the leg's package build
# (build/package/LEG), WORK a scratch folder of the test's own, and EMULATOR
# the program that runs the leg's programs (none where they run directly);
# the test runs with the environment that the leg's runner gives. LOCK names
# a resource that the kind's tests hold while they run. A kind needs a test.
# make package stops when a target makes no file of its kind, unless the kind
# MAY_MAKE_NONE (the source tarball, which only a git clone makes).
set(ZERO_FINDER_PACKAGE_KINDS "")
function(zero_finder_package_kind target)
  cmake_parse_arguments(PARSE_ARGV 1 kind "MAY_MAKE_NONE" "FILES;MAKE;LOCK" "")
  set(tests "")
  set(test "")
  foreach(word IN LISTS kind_UNPARSED_ARGUMENTS)
    if(word STREQUAL "TEST")
      if(test)
        list(APPEND tests "${test}")
      endif()
      set(test "")
    else()
      string(APPEND test "${word} ")  # blanks between the words: no list in a list
    endif()
  endforeach()
  if(test)
    list(APPEND tests "${test}")
  endif()
  if(NOT kind_FILES OR NOT kind_MAKE OR NOT tests)
    message(FATAL_ERROR "packaging/package-kinds.cmake: the package kind ${target} needs FILES, MAKE and a TEST "
                        "(found FILES \"${kind_FILES}\", MAKE \"${kind_MAKE}\", tests \"${tests}\"): "
                        "a kind that nothing tests is not released.")
  endif()
  set(ZERO_FINDER_PACKAGE_KINDS ${ZERO_FINDER_PACKAGE_KINDS} ${target} PARENT_SCOPE)
  set(PACKAGE_${target}_FILES ${kind_FILES} PARENT_SCOPE)
  set(PACKAGE_${target}_MAKE ${kind_MAKE} PARENT_SCOPE)
  set(PACKAGE_${target}_TESTS ${tests} PARENT_SCOPE)
  set(PACKAGE_${target}_LOCK ${kind_LOCK} PARENT_SCOPE)
  set(PACKAGE_${target}_MAY_MAKE_NONE ${kind_MAY_MAKE_NONE} PARENT_SCOPE)
endfunction()

# zero_finder_package_kind_of(TARGET WHERE): stops, naming WHERE, unless
# TARGET is a declared kind.
function(zero_finder_package_kind_of target where)
  if(NOT target IN_LIST ZERO_FINDER_PACKAGE_KINDS)
    message(FATAL_ERROR "${where} names the release files ${target}, which packaging/package-kinds.cmake does not "
                        "declare (its kinds: ${ZERO_FINDER_PACKAGE_KINDS}).")
  endif()
endfunction()

# The Debian package, installed into the system by its second test.
zero_finder_package_kind(deb FILES "zero-finder_*.deb" MAKE packaging/make-deb
  TEST - tests/package/test-deb DIST
  TEST install tests/package/test-deb DIST install
  LOCK system_packages)
# A Linux program's tarball, its program run under the leg's emulator.
zero_finder_package_kind(tarball FILES "zero_finder-*-linux-*.tar.gz" MAKE packaging/make-archive
  TEST - tests/package/test-tarballs DIST linux PACKAGE_BUILD EMULATOR)
# The Windows exe's zip, its exe run under Wine.
zero_finder_package_kind(zip FILES "zero_finder-*-win32.zip" MAKE packaging/make-archive
  TEST - tests/package/test-zip DIST
  TEST under_wine tests/package/test-zip DIST run WORK)
# The .rpm of the static program.
zero_finder_package_kind(rpm FILES "zero_finder-*.rpm" MAKE packaging/make-rpm
  TEST - tests/package/test-rpm DIST PACKAGE_BUILD)
# The Arch Linux package of the static program.
zero_finder_package_kind(arch FILES "zero_finder-*-x86_64.pkg.tar.zst" MAKE packaging/make-arch
  TEST - tests/package/test-arch DIST)
# The source tarball, with SHA256SUMS beside it.
zero_finder_package_kind(source-archive FILES "zero_finder-*-src.tar.gz" MAKE packaging/make-source-archive
  TEST - tests/package/test-tarballs DIST src
  MAY_MAKE_NONE)
