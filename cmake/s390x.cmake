# Cross-compiling the 64-bit IBM Z Linux program (s390x: big-endian) with
# Debian's g++-12-s390x-linux-gnu. Programs are linked statically against
# glibc, so they run on any s390x Linux, and the tests run under qemu-user
# with no s390x libraries on the host. It catches what a big-endian processor
# reads otherwise: the key decoders' bytes and the grid's digest.
set(CROSS_PREFIX s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ZERO_FINDER_FLT_EVAL_METHOD 0)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
