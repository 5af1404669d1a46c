# Cross-compiling the 64-bit RISC-V Linux program (riscv64: the StarFive
# VisionFive 2, the Milk-V boards and other RV64GC systems) with Debian's
# g++-12-riscv64-linux-gnu. Programs are linked statically against glibc, so
# they run on any riscv64 Linux, and the tests run under qemu-user with no
# RISC-V libraries on the host.
set(CROSS_PREFIX riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(ZERO_FINDER_FLT_EVAL_METHOD 0)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
