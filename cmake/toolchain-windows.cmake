# SPDX-License-Identifier: MIT
# Programs for 64-bit Windows, built with Debian's MinGW-w64 compiler
# (g++-mingw-w64-x86-64-posix) and tested under wine, quiet, as the tests
# compare what a program writes on standard error:
#   cmake -B build-windows --toolchain cmake/toolchain-windows.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all wine)
# Headers, libraries and packages are looked for among those for Windows,
# not this machine's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
foreach(kind INCLUDE LIBRARY PACKAGE)
  set(CMAKE_FIND_ROOT_PATH_MODE_${kind} ONLY)
endforeach()
