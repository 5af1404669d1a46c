# The checks of the build itself and of what it installs, beside the tests of
# the program: the manual page, the shell scripts and the install commands
# of the docs (ZERO_FINDER_LINT, label
# lint), the optimised program's hardening (label hardening), and the release
# notes, a packager's plain CMake build and a configuration in the source
# folder (label packaging), and with the packages made, three distributions'
# builds of the source tarball (label package). Included at the end of
# tests/CMakeLists.txt.

if(WIN32)
  return()
endif()

if(ZERO_FINDER_LINT)
  add_test(NAME man_page_lint
           COMMAND ${PROJECT_SOURCE_DIR}/packaging/lint-man-page ${PROJECT_BINARY_DIR}/zero_finder.1)
  # Every shell script of the project parses under bash and is clean for
  # shellcheck.
  add_test(NAME shell_scripts COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-scripts ${PROJECT_SOURCE_DIR})
  # and only those: a packager's scripts in the tree are none of its business.
  add_test(NAME shell_scripts_scope
           COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-scripts-scope ${PROJECT_BINARY_DIR}/shell-scripts-scope)
  # The install commands of the README and doc/HACKING.md are packaging/debian-packages'.
  add_test(NAME debian_packages
           COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-debian-packages ${PROJECT_SOURCE_DIR})
  set_tests_properties(man_page_lint shell_scripts shell_scripts_scope debian_packages
                       PROPERTIES LABELS lint SKIP_RETURN_CODE 77)
endif()

# The optimised builds' hardening: a multi-configuration build's tests run in
# the build type that ctest -C names.
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(multi_config OR CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  set(optimised "")
  if(multi_config)
    set(optimised CONFIGURATIONS Release MinSizeRel)
  endif()
  add_test(NAME program_hardening ${optimised}
           COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-hardening
                   $<TARGET_FILE:zero_finder> ${ZERO_FINDER_LINKAGE}
                   $<TARGET_OBJECTS:zero_finder> $<TARGET_OBJECTS:zero_scan> $<TARGET_OBJECTS:key_decode>)
  set_tests_properties(program_hardening PROPERTIES LABELS hardening)
endif()

# The release notes as the packages take them: NEWS cut into entries as
# written, the release's date, and the Debian changelog.
add_test(NAME release_notes
         COMMAND ${CMAKE_COMMAND} -DWORK=${PROJECT_BINARY_DIR}/release-notes
                 -DNEWS_MODULE=${PROJECT_SOURCE_DIR}/cmake/news.cmake
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/release_notes_test.cmake)
set_tests_properties(release_notes PROPERTIES LABELS packaging)

# A packager's build: plain cmake commands in folders of their own, with this
# build's compilers and generator. Not from a build with flags of its own
# (-m32, the sanitizers), which the packager's build would not have.
# With a Ninja generator, each case again with the other kind of Ninja: a
# multi-configuration build (Ninja Multi-Config) from a single-configuration
# one, and the other way round.
if(NOT CMAKE_CROSSCOMPILING AND NOT APPLE AND "${CMAKE_CXX_FLAGS}" STREQUAL "")
  # A configuration in the source folder stops before it writes over a
  # source file, with the generator whose Makefile would replace the
  # project's.
  add_test(NAME in_source_build_refused
           COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-in-source-build
                   ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/in-source-build)
  set_tests_properties(in_source_build_refused PROPERTIES
    LABELS packaging
    ENVIRONMENT "CMAKE=${CMAKE_COMMAND};CMAKE_GENERATOR=Unix Makefiles")

  set(generators "${CMAKE_GENERATOR}")
  if(CMAKE_GENERATOR STREQUAL "Ninja")
    list(APPEND generators "multi_config=Ninja Multi-Config")
  elseif(CMAKE_GENERATOR STREQUAL "Ninja Multi-Config")
    list(APPEND generators "single_config=Ninja")
  endif()
  foreach(case caller-flags without-googletest debug-paths install-layout pie)
    foreach(generator IN LISTS generators)
      set(name plain_build_${case})
      if(generator MATCHES "^([a-z_]+)=(.*)$")
        set(name ${name}_${CMAKE_MATCH_1})
        set(generator ${CMAKE_MATCH_2})
      endif()
      add_test(NAME ${name}
               COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-plain-build ${case}
                       ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/plain-build/${name})
      set_tests_properties(${name} PROPERTIES
        LABELS packaging
        ENVIRONMENT "CMAKE=${CMAKE_COMMAND};CTEST=${CMAKE_CTEST_COMMAND};CMAKE_GENERATOR=${generator};CC=${CMAKE_C_COMPILER};CXX=${CMAKE_CXX_COMPILER}")
    endforeach()
  endforeach()
endif()

# The source tarball that make package made (ZERO_FINDER_PACKAGE_DIR, make
# test-package), packaged as Fedora's rpmbuild, Arch's makepkg and Debian's
# dh package it, each with its own tools and flags.
if(ZERO_FINDER_PACKAGE_DIR)
  foreach(kind IN ITEMS rpm arch debian)
    add_test(NAME package.distribution_${kind}
             COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-distro-build ${kind}
                     ${ZERO_FINDER_PACKAGE_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}-src.tar.gz
                     ${PROJECT_BINARY_DIR}/distribution-build/${kind})
    set_tests_properties(package.distribution_${kind} PROPERTIES LABELS package SKIP_RETURN_CODE 77)
  endforeach()
  # dpkg-buildpackage reads the system's packages, which the .deb's install test changes.
  set_tests_properties(package.distribution_debian PROPERTIES RESOURCE_LOCK system_packages)
endif()
