# The clang leg: the program and its unit tests built with Clang (Debian's
# clang), for what Clang warns about or builds otherwise.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
