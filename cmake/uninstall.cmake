# SPDX-License-Identifier: MIT
# [DESTDIR=...] cmake [-DCMAKE_INSTALL_PREFIX=...] -P build/uninstall.cmake
#
# Removes what an install from this build directory writes with the same
# DESTDIR (taken from the environment) and prefix (the configured one by
# default): each program and its page, of those that are there, all of
# them or none.
#
# - Each file there must be a regular file that still holds the bytes of
#   one of this build's configurations, as built or as an install with
#   --strip leaves it. Where one does not (other bytes, as after building
#   again, a link, a directory), it is named with the reason, and nothing is
#   removed.
# - Nor is anything removed where one of them is the build's own file,
#   whatever links lead there (their real paths are the same), or a file
#   that dpkg has of a package, which apt or dpkg removes: dpkg is asked for
#   its real path, and on Debian 12, where /bin/... is /usr/bin/..., for
#   that path without /usr too. Each is named, with the package.
# - It renames each file aside in its folder first, which takes the same
#   rights as removing it; where one cannot be (no permission, an immutable
#   file, a read-only file system), it names each such file with the
#   reason, puts back those it renamed, and removes nothing. Only then does
#   it remove them; where one still cannot be removed, it puts that one
#   back and names the files removed and those left.
# - CMake's record of the last install, build/install_manifest.txt, goes
#   only where this run removed every file it lists: after a mistyped
#   prefix it stays.
# - The paths may hold any character, ';' and brackets included: each is a
#   variable of its own, never a list, a glob or a regular expression. It
#   writes nothing but a stripped copy to compare with, in the build
#   directory, which it removes at once.
#
# Where nothing of the install is there, it names the paths it looked at,
# as a prefix or DESTDIR other than the install's is the likely cause. It
# exits with status 0 where it removed the install or found none of it, and
# 1 where it removed nothing, or not all, with the reason.
cmake_minimum_required(VERSION 3.22)
if(NOT DEFINED CMAKE_INSTALL_PREFIX)
  set(CMAKE_INSTALL_PREFIX "@QUOTED_CMAKE_INSTALL_PREFIX@")
endif()
# A relative prefix is taken in the current directory, as the install takes it.
get_filename_component(CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(build "${CMAKE_CURRENT_LIST_DIR}")
set(strip "@QUOTED_CMAKE_STRIP@")
# The dpkg-query to ask, where there is one: -DDPKG_QUERY=... names another.
find_program(DPKG_QUERY dpkg-query)
string(RANDOM LENGTH 8 random)

# Whether the file at PATH holds the bytes of the build's file BUILT, as
# built or, for a program, as an install with --strip strips it.
function(holds path built kind result)
  file(SHA256 "${path}" there)
  file(SHA256 "${built}" ours)
  if(NOT there STREQUAL ours AND kind STREQUAL "bin" AND strip)
    set(copy "${build}/uninstall-${random}.tmp")
    file(COPY_FILE "${built}" "${copy}" RESULT failed)
    if(failed)
      message(FATAL_ERROR "Nothing removed, as no copy of ${built} to strip could be made "
                          "in the build directory: ${failed}")
    endif()
    execute_process(COMMAND "${strip}" "${copy}" OUTPUT_QUIET ERROR_QUIET)
    file(SHA256 "${copy}" ours)
    file(REMOVE "${copy}")
  endif()
  if(there STREQUAL ours)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Each program and its page is an item; its paths are variables of its own.
# The build holds it in bin/ (in a multi-config tree in bin/<config>/) or in
# man/; the install path is without DESTDIR, as the manifest lists it.
set(items "")
set(ours "")
set(refused 0)
set(differ 0)
foreach(name IN ITEMS @PROGRAMS@)
  foreach(kind IN ITEMS bin man)
    set(item ${name}-${kind})
    list(APPEND items ${item})
    if(kind STREQUAL "bin")
      set(file "${name}@CMAKE_EXECUTABLE_SUFFIX@")
      set(dir "@QUOTED_CMAKE_INSTALL_BINDIR@")
    else()
      set(file "${name}.1")
      set(dir "@QUOTED_CMAKE_INSTALL_MANDIR@/man1")
    endif()
    get_filename_component(install "${dir}/${file}" ABSOLUTE BASE_DIR "${CMAKE_INSTALL_PREFIX}")
    set(install_${item} "${install}")
    get_filename_component(path "$ENV{DESTDIR}${install}" ABSOLUTE)
    set(path_${item} "${path}")
    set(why "")
    if(IS_SYMLINK "${path}")
      set(why "Differs, as it is a link, which no install writes")
    elseif(IS_DIRECTORY "${path}")
      set(why "Differs, as it is a directory, which no install writes")
    elseif(EXISTS "${path}")
      file(REAL_PATH "${path}" real)
      set(real_${item} "${real}")
      set(same FALSE)
      foreach(config IN ITEMS "" @CMAKE_CONFIGURATION_TYPES@)
        get_filename_component(built "${build}/${kind}/${config}/${file}" ABSOLUTE)
        if(NOT EXISTS "${built}")
          continue()
        endif()
        file(REAL_PATH "${built}" real_built)
        if(real STREQUAL real_built)
          set(why "Kept, as it is the build's own file")
          break()
        elseif(NOT same)
          holds("${path}" "${built}" ${kind} same)
        endif()
      endforeach()
      if(NOT why AND NOT same)
        set(why "Differs, as it is not this build's (built or changed since the install?)")
      elseif(NOT why)
        list(APPEND ours ${item})
      endif()
    elseif(CMAKE_HOST_UNIX)
      # EXISTS is false for a file that cannot be read, and for one in a
      # folder that cannot be searched: test(1) tells those from a file that
      # is not there, where the nearest of its folders that is there can be
      # searched.
      get_filename_component(dir "${path}" DIRECTORY)
      while(NOT IS_DIRECTORY "${dir}")
        get_filename_component(up "${dir}" DIRECTORY)
        if(up STREQUAL dir)
          break()
        endif()
        set(dir "${up}")
      endwhile()
      execute_process(COMMAND test -e "${path}" RESULT_VARIABLE absent)
      execute_process(COMMAND test -x "${dir}" RESULT_VARIABLE hidden)
      if(absent EQUAL 0)
        set(why "Kept, as it cannot be read to compare it with the build's")
      elseif(NOT hidden EQUAL 0)
        set(why "Kept, as ${dir} cannot be searched for it")
      endif()
    endif()
    if(why)
      message(STATUS "${why}: ${path}")
      math(EXPR refused "${refused} + 1")
      string(FIND "${why}" "Differs" at)
      if(at EQUAL 0)
        math(EXPR differ "${differ} + 1")
      endif()
    endif()
  endforeach()
endforeach()

# A file that dpkg has of a package is that package's, also where this
# build made it. dpkg looks up a path as it is, where '\' escapes its
# wildcards (a pattern with one it matches with every file it has, which
# takes longer), and Debian 12 lists a file of /usr/bin/, /usr/lib/, ... as
# /bin/..., /lib/...: it is asked for the file's real path, then that
# without /usr. It is asked only where nothing else keeps the files.
if(DPKG_QUERY AND ours AND refused EQUAL 0)
  foreach(item IN LISTS ours)
    set(real "${real_${item}}")
    foreach(char IN ITEMS "\\" "*" "?" "[")
      string(REPLACE "${char}" "\\${char}" real "${real}")
    endforeach()
    execute_process(COMMAND "${DPKG_QUERY}" --search "${real}" OUTPUT_VARIABLE package ERROR_QUIET)
    string(FIND "${real}" "/usr/" at)
    if(NOT package AND at EQUAL 0)
      string(SUBSTRING "${real}" 4 -1 merged)
      execute_process(COMMAND "${DPKG_QUERY}" --search "${merged}" OUTPUT_VARIABLE package ERROR_QUIET)
    endif()
    string(FIND "${package}" ": " colon)
    if(NOT colon EQUAL -1)
      string(SUBSTRING "${package}" 0 ${colon} package)
      message(STATUS "Kept, as dpkg has it of the package ${package}, which apt or dpkg removes: "
                     "${path_${item}}")
      math(EXPR refused "${refused} + 1")
    endif()
  endforeach()
endif()
if(refused GREATER 0)
  set(advice "")
  if(differ GREATER 0)
    string(CONCAT advice "; where one differs, build what was installed and run the uninstall "
                         "again, or remove it by hand")
  endif()
  set(are "files are")
  if(refused EQUAL 1)
    set(are "file is")
  endif()
  message(FATAL_ERROR "Nothing removed, as ${refused} ${are} not this build's to remove, "
                      "each named above with the reason${advice}")
endif()

# All or nothing: each file is renamed aside in its folder, which takes the
# same rights as removing it, as no test of them would tell for root, an
# immutable file or a read-only file system. Where one cannot be, those
# renamed are put back. NO_REPLACE is not used: CMake 3.25 only links the
# new name there and keeps the old one.
set(moved "")
set(failed 0)
set(denied FALSE)
foreach(item IN LISTS ours)
  set(aside "${path_${item}}.uninstall-${random}")
  if(EXISTS "${aside}" OR IS_SYMLINK "${aside}")
    set(result "${aside} is in the way")
  else()
    file(RENAME "${path_${item}}" "${aside}" RESULT result)
  endif()
  if(result)
    message(STATUS "Left, as it could not be removed (${result}): ${path_${item}}")
    math(EXPR failed "${failed} + 1")
    if(result STREQUAL "Permission denied")
      set(denied TRUE)
    endif()
  else()
    list(APPEND moved ${item})
  endif()
endforeach()
if(denied)
  message(STATUS "Run the uninstall with sudo where the install needed it.")
endif()
if(failed GREATER 0)
  foreach(item IN LISTS moved)
    file(RENAME "${path_${item}}.uninstall-${random}" "${path_${item}}" RESULT result)
    if(result)
      message(STATUS "Left as ${path_${item}}.uninstall-${random}, as it could not be renamed back "
                     "(${result}): ${path_${item}}")
    endif()
  endforeach()
  message(FATAL_ERROR "Nothing removed, as ${failed} of the files could not be removed")
endif()

# Removing a file renamed aside fails only where something changed since:
# that one is put back where it can be, the others are removed, and each is
# named as removed or left.
set(removed 0)
set(left 0)
set(gone "")
foreach(item IN LISTS moved)
  set(aside "${path_${item}}.uninstall-${random}")
  file(REMOVE "${aside}")
  if(EXISTS "${aside}" OR IS_SYMLINK "${aside}")
    file(RENAME "${aside}" "${path_${item}}" RESULT result)
    if(result)
      message(STATUS "Left as ${aside}, as it could not be removed nor renamed back "
                     "(${result}): ${path_${item}}")
    else()
      message(STATUS "Left, as it could not be removed: ${path_${item}}")
    endif()
    math(EXPR left "${left} + 1")
  else()
    message(STATUS "Removed: ${path_${item}}")
    math(EXPR removed "${removed} + 1")
    list(APPEND gone ${item})
  endif()
endforeach()
set(files "files")
if(removed EQUAL 1)
  set(files "file")
endif()
if(left GREATER 0)
  message(FATAL_ERROR "Uninstall incomplete: ${removed} ${files} removed, ${left} left")
endif()

# CMake's manifest lists each file of the last install a line, without
# DESTDIR, and a path that holds a ';' as two lines: it goes where this run
# removed every file it lists.
set(manifest "${build}/install_manifest.txt")
if(gone AND EXISTS "${manifest}")
  file(READ "${manifest}" listed)
  set(listed "\n${listed}\n")
  foreach(item IN LISTS gone)
    string(REPLACE ";" "\n" line "${install_${item}}")
    string(REPLACE "\n${line}\n" "\n" listed "${listed}")
  endforeach()
  string(STRIP "${listed}" listed)
  if(listed STREQUAL "")
    file(REMOVE "${manifest}")
  endif()
endif()

if(removed EQUAL 0)
  set(looked "")
  foreach(item IN LISTS items)
    string(APPEND looked "\n--   ${path_${item}}")
  endforeach()
  message(STATUS "Uninstalled: nothing to remove, as none of these is there:${looked}")
  # A prefix other than the install's is the likely cause: the manifest
  # names where the last install went, where that is not among these.
  if(EXISTS "${manifest}")
    file(STRINGS "${manifest}" first LIMIT_COUNT 1)
    set(elsewhere TRUE)
    foreach(item IN LISTS items)
      if(first STREQUAL "${install_${item}}")
        set(elsewhere FALSE)
      endif()
    endforeach()
    if(elsewhere)
      message(STATUS "The last install from this build, as ${manifest} lists it, wrote ${first}")
    endif()
  endif()
else()
  message(STATUS "Uninstalled: ${removed} ${files} removed")
endif()
