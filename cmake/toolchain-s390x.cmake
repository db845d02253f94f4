# SPDX-License-Identifier: MIT
# Programs for big-endian s390x Linux, built with Debian's g++-s390x-linux-gnu
# and tested under qemu-user:
#   cmake -B build-s390x --toolchain cmake/toolchain-s390x.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(MALIBROJACI_QEMU qemu-s390x)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
