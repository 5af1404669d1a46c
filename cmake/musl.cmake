# The program as one static x86-64 Linux executable against musl (Debian's
# musl-tools): musl's headers in place of the system's, and linked by the C
# driver, so that no C++ runtime library can come in. It is the program of
# the x86-64 tarball and of the .rpm, and musl keeps other real-time signals
# for itself than glibc.
set(MUSL_SPECS /usr/lib/x86_64-linux-musl/musl-gcc.specs)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-specs ${MUSL_SPECS}")
set(CMAKE_CXX_FLAGS_INIT "-specs ${MUSL_SPECS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZERO_FINDER_STATIC_LINK ON)  # read by the hardening: no PIE
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_C_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
