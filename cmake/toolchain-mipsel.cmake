# Debian's MIPS cross compiler, with the libraries that scripts/make-sysroot unpacks.
# It only says where the tools are, so a toolchain file for the handheld can take its place.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(CMAKE_C_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mipsel-linux-gnu-g++)

file(REAL_PATH "${CMAKE_CURRENT_LIST_DIR}/../build/sysroot" CMAKE_SYSROOT)
set(CMAKE_LIBRARY_ARCHITECTURE mipsel-linux-gnu)
set(libraries "${CMAKE_SYSROOT}/usr/lib/mipsel-linux-gnu")

set(CMAKE_CXX_FLAGS_INIT "-idirafter ${CMAKE_SYSROOT}/usr/include/mipsel-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${CMAKE_SYSROOT}/lib/mipsel-linux-gnu:${libraries}:${libraries}/pulseaudio")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mipsel -L "${CMAKE_SYSROOT}")
