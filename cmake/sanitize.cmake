# The sanitize leg: the program and its unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the system's compilers, a Debug build, to
# catch undefined behaviour and memory errors. The flags and the build type
# are forced into the cache, so that a change here reaches a build folder
# made before it.
set(zero_finder_sanitizers "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS "${zero_finder_sanitizers}" CACHE STRING "The C compiler's flags" FORCE)
set(CMAKE_CXX_FLAGS "${zero_finder_sanitizers}" CACHE STRING "The C++ compiler's flags" FORCE)
set(CMAKE_EXE_LINKER_FLAGS "-fsanitize=address,undefined" CACHE STRING "The linker's flags" FORCE)
set(CMAKE_BUILD_TYPE Debug CACHE STRING "The build type" FORCE)
