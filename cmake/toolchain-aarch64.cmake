# SPDX-License-Identifier: MIT
# Programs for 64-bit Arm Linux, built with Debian's g++-aarch64-linux-gnu and
# tested under qemu-user:
#   cmake -B build-aarch64 --toolchain cmake/toolchain-aarch64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MALIBROJACI_QEMU qemu-aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
