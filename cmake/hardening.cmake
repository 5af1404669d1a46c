# The hardening that Debian builds its packages with, for every optimised
# (Release, MinSizeRel) build of the program on an ELF system, whatever the
# processor and C library: a stack protector, fortified C library calls,
# control-flow protection where the processor has it, a read-only GOT after
# start-up (RELRO with BIND_NOW), and a position-independent executable when
# it is linked dynamically. A static program (-static in
# CMAKE_EXE_LINKER_FLAGS or in the program's link options) has no dynamic
# linker to relocate it, so it is not made PIE, and BIND_NOW means nothing
# there; its RELRO segment still becomes read-only.
#   zero_finder_hardening(TARGET...)   call it after the targets' link options
# The options go on the program and on the libraries linked into it, after the
# caller's own, so that CFLAGS and the like cannot take them away.

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(hardening_compile_options -fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
# The processor's own control-flow protection: CET on x86, branch protection
# (PAC and BTI) on 64-bit ARM; 32-bit ARM has neither.
check_cxx_compiler_flag(-fcf-protection ZERO_FINDER_HAS_CF_PROTECTION)
check_cxx_compiler_flag(-mbranch-protection=standard ZERO_FINDER_HAS_BRANCH_PROTECTION)
if(ZERO_FINDER_HAS_CF_PROTECTION)
  list(APPEND hardening_compile_options -fcf-protection)
elseif(ZERO_FINDER_HAS_BRANCH_PROTECTION)
  list(APPEND hardening_compile_options -mbranch-protection=standard)
endif()
set(hardening_link_options -Wl,-z,relro,-z,now)

function(zero_finder_hardening)
  if(WIN32 OR APPLE)
    return()
  endif()
  set(optimised "$<CONFIG:Release,MinSizeRel>")
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE "$<${optimised}:${hardening_compile_options}>")
  endforeach()
  list(GET ARGN 0 program)
  get_target_property(program_link_options ${program} LINK_OPTIONS)
  set(link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_RELEASE} ${program_link_options}")
  if(link_flags MATCHES "(^|[ ;])-static([ ;]|$)")
    set(static ON)
  else()
    set(static OFF)
    check_pie_supported(LANGUAGES CXX)
    set_target_properties(${program} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # The libraries' code goes into the executable, so it is compiled as
    # such (-fPIE); -fPIC, which CMake would choose for a library, keeps
    # calls between their own functions from being inlined.
    set(libraries ${ARGN})
    list(REMOVE_AT libraries 0)
    foreach(target IN LISTS libraries)
      target_compile_options(${target} PRIVATE "$<${optimised}:-fPIE>")
    endforeach()
  endif()
  target_link_options(${program} PRIVATE "$<${optimised}:${hardening_link_options}>")
  # Read by the check of the built program's hardening.
  if(static)
    set(ZERO_FINDER_LINKAGE static PARENT_SCOPE)
  else()
    set(ZERO_FINDER_LINKAGE dynamic PARENT_SCOPE)
  endif()
endfunction()
