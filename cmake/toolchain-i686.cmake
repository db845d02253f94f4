# SPDX-License-Identifier: MIT
# Programs for 32-bit x86 Linux, built with Debian's g++-i686-linux-gnu and
# tested under qemu-user, which takes the C library from the cross compiler's
# folder:
#   cmake -B build-i686 --toolchain cmake/toolchain-i686.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/i686-linux-gnu)
# Headers, libraries and packages are looked for among those for that CPU,
# not this machine's.
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
foreach(kind INCLUDE LIBRARY PACKAGE)
  set(CMAKE_FIND_ROOT_PATH_MODE_${kind} ONLY)
endforeach()
