# Cross-building for 64-bit ARM Linux with Debian's cross toolchain (g++-aarch64-linux-gnu) and
# the arm64 libraries installed beside the build machine's (multiarch: dpkg --add-architecture
# arm64, then apt-get install libfoo-dev:arm64). scripts/cross-test.sh sets all of it up.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and headers come from the target's multiarch folders only, programs from the build
# machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/include/x86_64-linux-gnu)

# pkg-config reads the target's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# The test programs run under qemu-user (for CTest, and for listing a program's tests), with
# the target's multiarch loader and C library (libc6:arm64, /lib/ld-linux-aarch64.so.1).
find_program(PB_QEMU_AARCH64 qemu-aarch64)
if(PB_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PB_QEMU_AARCH64})
endif()
