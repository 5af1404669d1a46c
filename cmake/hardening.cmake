# The hardening that Debian builds its packages with, for every optimised
# (Release, MinSizeRel) build of the program on an ELF system, whatever the
# processor and C library: a stack protector, fortified C library calls,
# control-flow protection where the processor has it, a read-only GOT after
# start-up (RELRO with BIND_NOW), and a position-independent executable when
# it is linked dynamically.
#   zero_finder_hardening(PROGRAM LIBRARY...)   the program and the libraries linked into it
# The caller's flags win: each measure is added only where CMAKE_CXX_FLAGS,
# CMAKE_EXE_LINKER_FLAGS and their per-configuration forms do not already
# choose it, either way (-D_FORTIFY_SOURCE=3 stays 3, -U_FORTIFY_SOURCE or
# -fno-stack-protector stays off), and a linker option only where the linker
# takes it.
# A toolchain whose programs are linked statically says so with
#   set(ZERO_FINDER_STATIC_LINK ON)
# Such a program has no dynamic linker to relocate it, so it is not made PIE,
# and BIND_NOW means nothing there; its RELRO segment still becomes read-only.
# Sets ZERO_FINDER_LINKAGE (static or dynamic), for the hardening check.

include(CheckCXXCompilerFlag)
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
function(zero_finder_hardening_options compile_out link_out pie_out config)
  string(TOUPPER ${config} config)
  set(flags " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} ")
  set(link_flags " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${config}} ")
  set(compile "")
  if(NOT flags MATCHES "-f(no-)?stack-protector")
    list(APPEND compile -fstack-protector-strong)
  endif()
  if(NOT flags MATCHES "_FORTIFY_SOURCE")
    # -U first: a compiler may define a level of its own.
    list(APPEND compile -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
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
    if(pie AND NOT ZERO_FINDER_STATIC_LINK)
      # The libraries' code goes into the executable, so it is compiled as
      # such (-fPIE); -fPIC, which CMake would choose for a library, keeps
      # calls between their own functions from being inlined.
      foreach(target IN LISTS libraries)
        target_compile_options(${target} PRIVATE "$<${when}:-fPIE>")
      endforeach()
      set(program_pie ON)
    endif()
  endforeach()
  if(program_pie)
    check_pie_supported(LANGUAGES CXX)
    set_target_properties(${program} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
endfunction()
