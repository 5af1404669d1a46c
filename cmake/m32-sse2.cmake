# The 32-bit x86 Linux program and its tests as m32-x87.cmake builds them, but
# with float math in SSE2 registers: the scan rounds to single precision by
# itself, so its result must be the same.
set(ZERO_FINDER_X86_32_FLAGS -march=i686 -mtune=generic -msse2 -mfpmath=sse)
include(${CMAKE_CURRENT_LIST_DIR}/m32-x87.cmake)
set(ZERO_FINDER_FLT_EVAL_METHOD 0)
