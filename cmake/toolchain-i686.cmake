# SPDX-License-Identifier: MIT
# Programs for 32-bit x86 Linux, built with Debian's g++-i686-linux-gnu and
# tested under qemu-user:
#   cmake -B build-i686 --toolchain cmake/toolchain-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MALIBROJACI_QEMU qemu-i386)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
