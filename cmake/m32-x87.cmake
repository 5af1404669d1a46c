# Cross-compiling the 32-bit x86 Linux program and its tests with Debian's
# g++-12-i686-linux-gnu, float math on the x87 unit (the processor floor that
# CMakeLists.txt sets for 32-bit x86). Programs are linked statically against
# glibc, so they run on the x86-64 host with no 32-bit libraries there. The
# float math matters to the unit tests, which check it.
set(CROSS_PREFIX i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZERO_FINDER_FLT_EVAL_METHOD 2)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
