# SPDX-License-Identifier: MIT
# Programs for big-endian s390x Linux, built with Debian's g++-s390x-linux-gnu
# and tested under qemu-user, which takes the C library from the cross
# compiler's folder:
#   cmake -B build-s390x --toolchain cmake/toolchain-s390x.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
# Headers, libraries and packages are looked for among those for that CPU,
# not this machine's.
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
foreach(kind INCLUDE LIBRARY PACKAGE)
  set(CMAKE_FIND_ROOT_PATH_MODE_${kind} ONLY)
endforeach()
