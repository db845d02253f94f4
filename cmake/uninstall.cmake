# SPDX-License-Identifier: MIT
# [DESTDIR=...] cmake [-DCMAKE_INSTALL_PREFIX=...] -P build/uninstall.cmake
#
# Removes each file that an install from this build writes with the same
# DESTDIR and prefix (the configured one by default), if it still holds this
# build's bytes; any other file there is left and named. Fails if it left one.
if(NOT DEFINED CMAKE_INSTALL_PREFIX)
  set(CMAKE_INSTALL_PREFIX [[@CMAKE_INSTALL_PREFIX@]])
endif()
set(removed 0)
set(left 0)
foreach(name IN ITEMS @PROGRAMS@)
  # Each file of the build, and the folder the install puts it in.
  foreach(file IN ITEMS "bin/${name}@CMAKE_EXECUTABLE_SUFFIX@|@CMAKE_INSTALL_BINDIR@"
                        "man/${name}.1|@CMAKE_INSTALL_MANDIR@/man1")
    string(REPLACE "|" ";" file "${file}")
    list(GET file 0 ours)
    list(GET file 1 dir)
    set(ours "@PROJECT_BINARY_DIR@/${ours}")
    get_filename_component(path "${dir}" ABSOLUTE BASE_DIR "${CMAKE_INSTALL_PREFIX}")
    get_filename_component(name_in_dir "${ours}" NAME)
    get_filename_component(path "$ENV{DESTDIR}${path}/${name_in_dir}" ABSOLUTE)
    if(NOT EXISTS "${path}")
      continue()
    endif()
    set(why "it is not this build's")
    if(NOT IS_DIRECTORY "${path}" AND EXISTS "${ours}")
      file(SHA256 "${path}" installed)
      file(SHA256 "${ours}" built)
      if(installed STREQUAL built)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E rm -f -- "${path}" ERROR_QUIET)
        set(why "it could not be removed")
      endif()
    endif()
    if(EXISTS "${path}")
      message(NOTICE "Left, as ${why}: ${path}")
      math(EXPR left "${left} + 1")
    else()
      message(STATUS "Removed: ${path}")
      math(EXPR removed "${removed} + 1")
    endif()
  endforeach()
endforeach()
# CMake's own record of the last install, which a later install rewrites.
execute_process(COMMAND "${CMAKE_COMMAND}" -E rm -f -- "@PROJECT_BINARY_DIR@/install_manifest.txt")
if(left GREATER 0)
  message(FATAL_ERROR "Uninstall incomplete: ${removed} files removed, ${left} left")
endif()
message(STATUS "Uninstalled: ${removed} files removed")
