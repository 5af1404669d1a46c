# Cross-compiling the 32-bit ARM Linux program (Debian's armhf: ARMv7-A with
# VFPv3-D16 and the hard-float calling convention, as on Raspberry Pi OS 32-bit
# on a Raspberry Pi 2 or later) with Debian's g++-12-arm-linux-gnueabihf, whose
# defaults are that target's. Programs are linked statically against glibc, so
# they run on any armhf Linux, and the tests run under qemu-user with no ARM
# libraries on the host, on the Raspberry Pi 2's processor (tests/legs.txt).
# The packages call the processor armhf, as Debian does.
set(CROSS_PREFIX arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(ZERO_FINDER_ARCHIVE_PROCESSOR armhf)
set(ZERO_FINDER_FLT_EVAL_METHOD 0)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
