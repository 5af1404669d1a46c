# The memcheck leg: the static musl program again, as musl.cmake builds it,
# for its terminal suite under valgrind's memcheck (tests/terminal/
# under-memcheck), which catches a branch on memory that nothing filled:
# musl's tcgetattr fills only the kernel's part of struct termios.
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
