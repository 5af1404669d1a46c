# Cross-compiling the 64-bit ARM Linux program (arm64: Raspberry Pi OS 64-bit
# and other arm64 systems) with Debian's g++-12-aarch64-linux-gnu. Programs are
# linked statically against glibc, so they run on any arm64 Linux, and the
# tests run under qemu-user with no ARM libraries on the host, on the oldest
# 64-bit Raspberry Pi's processor (Pi 3, Zero 2 W; tests/legs.txt). It
# catches what an unsigned char breaks, and a fused multiply-add that must
# give the same grid.
set(CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZERO_FINDER_FLT_EVAL_METHOD 0)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
