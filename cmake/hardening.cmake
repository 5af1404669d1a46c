# The hardening that Debian builds its packages with, for every optimised
# (Release, MinSizeRel) build of the program on an ELF system, whatever the
# processor and C library: a stack protector, fortified C library calls,
# control-flow protection where the processor has it, and a read-only GOT
# after start-up (RELRO with BIND_NOW).
# And in every build type, the tests and their libraries included, position-
# independent code, and executables linked as PIE, when they are linked
# dynamically: every object that goes into a program, also where the compiler
# would not make it so by itself (CMAKE_POSITION_INDEPENDENT_CODE, set here
# for every target defined after this file is included).
#   zero_finder_hardening(PROGRAM LIBRARY...)   the program and the libraries linked into it
#   ZERO_FINDER_PIE_FLAGS   the compile option of that code (-fPIE), or none
# The caller's flags win: each measure is added only where CMAKE_CXX_FLAGS,
# CMAKE_EXE_LINKER_FLAGS and their per-configuration forms do not already
# choose it, either way (-D_FORTIFY_SOURCE=3 stays 3, -U_FORTIFY_SOURCE or
# -fno-stack-protector stays off), a compiler's own fortify level of 2 or
# more is kept, and a linker option is added only where the linker takes it.
# A toolchain whose programs are linked statically says so with
#   set(ZERO_FINDER_STATIC_LINK ON)
# Such a program has no dynamic linker to relocate it, so it is not made PIE,
# and BIND_NOW means nothing there; its RELRO segment still becomes read-only.
# Sets ZERO_FINDER_LINKAGE (static or dynamic), for the hardening check.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

# The processor's own control-flow protection: CET on x86, branch protection
# (PAC and BTI) on 64-bit ARM; 32-bit ARM has neither.
check_cxx_compiler_flag(-fcf-protection ZERO_FINDER_HAS_CF_PROTECTION)
check_cxx_compiler_flag(-mbranch-protection=standard ZERO_FINDER_HAS_BRANCH_PROTECTION)
if(ZERO_FINDER_HAS_CF_PROTECTION)
  set(hardening_cf_protection -fcf-protection)
elseif(ZERO_FINDER_HAS_BRANCH_PROTECTION)
  set(hardening_cf_protection -mbranch-protection=standard)
endif()

# zero_finder_hardening_options(COMPILE LINK PIE CONFIG): the measures that
# the caller's flags for CONFIG leave to the project.
function(zero_finder_hardening_options compile_out link_out pie_out config_name)
  string(TOUPPER ${config_name} config)
  set(flags " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} ")
  set(link_flags " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${config}} ")
  set(compile "")
  if(NOT flags MATCHES "-f(no-)?stack-protector")
    list(APPEND compile -fstack-protector-strong)
  endif()
  if(NOT flags MATCHES "_FORTIFY_SOURCE")
    # A compiler that fortifies by itself, at level 2 or more (Ubuntu's GCC
    # defines 3 when it optimises), keeps its level; else level 2, -U first
    # for a compiler that defines a lower one.
    set(CMAKE_TRY_COMPILE_CONFIGURATION ${config_name})
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("
      #if !defined(_FORTIFY_SOURCE) || _FORTIFY_SOURCE < 2
      #error the compiler does not fortify by itself
      #endif
      int main() { return 0; }" ZERO_FINDER_COMPILER_FORTIFIES_${config})
    if(NOT ZERO_FINDER_COMPILER_FORTIFIES_${config})
      list(APPEND compile -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
    endif()
  endif()
  if(hardening_cf_protection AND NOT flags MATCHES "-fcf-protection|-mbranch-protection")
    list(APPEND compile ${hardening_cf_protection})
  endif()
  set(link "")
  if(NOT link_flags MATCHES "relro")
    list(APPEND link -Wl,-z,relro)
  endif()
  if(NOT link_flags MATCHES "-z[ ,]*(now|lazy)")
    list(APPEND link -Wl,-z,now)
  endif()
  set(pie ON)
  if(flags MATCHES "-f(no-)?(pie|PIE|pic|PIC)[ ]" OR link_flags MATCHES "[ ,]-(no-)?pie[ ]")
    set(pie OFF)
  endif()
  set(${compile_out} "${compile}" PARENT_SCOPE)
  set(${link_out} "${link}" PARENT_SCOPE)
  set(${pie_out} ${pie} PARENT_SCOPE)
endfunction()

# Position-independent code everywhere, unless the caller's flags choose
# either way for any build type in use, or the programs are static.
set(ZERO_FINDER_PIE OFF)
set(ZERO_FINDER_PIE_FLAGS "")
if(NOT WIN32 AND NOT APPLE AND NOT ZERO_FINDER_STATIC_LINK)
  set(ZERO_FINDER_PIE ON)
  foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES CMAKE_BUILD_TYPE)
    zero_finder_hardening_options(compile link pie ${config})
    if(NOT pie)
      set(ZERO_FINDER_PIE OFF)
    endif()
  endforeach()
endif()
if(ZERO_FINDER_PIE)
  check_pie_supported(LANGUAGES C CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    set(ZERO_FINDER_PIE_FLAGS ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  else()
    set(ZERO_FINDER_PIE OFF)
  endif()
endif()

foreach(option relro now)
  check_linker_flag(CXX -Wl,-z,${option} ZERO_FINDER_LINKER_Z_${option})
endforeach()

function(zero_finder_hardening program)
  if(WIN32 OR APPLE)
    return()
  endif()
  set(libraries ${ARGN})
  if(ZERO_FINDER_STATIC_LINK)
    set(ZERO_FINDER_LINKAGE static PARENT_SCOPE)
  else()
    set(ZERO_FINDER_LINKAGE dynamic PARENT_SCOPE)
  endif()
  foreach(config Release MinSizeRel)
    zero_finder_hardening_options(compile link pie ${config})
    set(when "$<CONFIG:${config}>")
    foreach(target IN ITEMS ${program} ${libraries})
      target_compile_options(${target} PRIVATE "$<${when}:${compile}>")
    endforeach()
    set(linker_takes "")
    foreach(option IN LISTS link)
      string(REGEX REPLACE "^-Wl,-z," "" name ${option})
      if(ZERO_FINDER_LINKER_Z_${name})
        list(APPEND linker_takes ${option})
      endif()
    endforeach()
    target_link_options(${program} PRIVATE "$<${when}:${linker_takes}>")
  endforeach()
  if(ZERO_FINDER_PIE)
    # The libraries' code goes into the executable, so it is compiled as
    # such (-fPIE); -fPIC, which CMake would choose for a library, keeps
    # calls between their own functions from being inlined.
    set_target_properties(${libraries} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    foreach(target IN LISTS libraries)
      target_compile_options(${target} PRIVATE ${ZERO_FINDER_PIE_FLAGS})
    endforeach()
  endif()
endfunction()
