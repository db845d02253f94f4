# SPDX-License-Identifier: MIT
# The rest of a toolchain file for Linux on another CPU, which has set
# CMAKE_SYSTEM_PROCESSOR to the CPU of the GNU triplet <cpu>-linux-gnu and
# MALIBROJACI_QEMU to qemu-user's program for it: Debian's cross compiler
# for that triplet, and qemu-user, which takes the C library from the cross
# compiler's folder.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MALIBROJACI_QEMU} -L /usr/${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
# Headers, libraries and packages are looked for among those for that CPU,
# not this machine's: in the cross compiler's folder, and in Debian's
# folders for the CPU under /usr/lib, which packages for it installed with
# dpkg --add-architecture fill (GoogleTest's libgtest-dev:arm64, ...), and
# which the cross compiler searches too.
set(CMAKE_FIND_ROOT_PATH /usr/${CMAKE_SYSTEM_PROCESSOR}-linux-gnu /)
foreach(kind INCLUDE LIBRARY PACKAGE)
  set(CMAKE_FIND_ROOT_PATH_MODE_${kind} ONLY)
endforeach()
