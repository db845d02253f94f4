# SPDX-License-Identifier: MIT
# [DESTDIR=...] cmake [-DCMAKE_INSTALL_PREFIX=...] -P build/uninstall.cmake
#
# Removes one install from this build directory: the last one, the last
# under that DESTDIR, or the one at that prefix. It goes by the record that
# each install keeps in build/install_record.txt. Each install runs this
# file too, with RECORD_INSTALL set, to add itself to that record.
# BUILDING.md says what the uninstall removes and what it refuses.
cmake_minimum_required(VERSION 3.22)
set(build "${CMAKE_CURRENT_LIST_DIR}")
set(record "${build}/install_record.txt")
set(manifest "${build}/install_manifest.txt")

# Takes the first line of the text in the variable TEXT into LINE.
macro(next_line text line)
  string(FIND "${${text}}" "\n" end)
  if(end EQUAL -1)
    set(${line} "${${text}}")
    set(${text} "")
  else()
    string(SUBSTRING "${${text}}" 0 ${end} ${line})
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${${text}}" ${end} -1 ${text})
  endif()
endmacro()

# The record holds each install, the oldest first: a line "DESTDIR=" with
# its DESTDIR, absolute, or nothing where there was none, a line "prefix="
# with its prefix, absolute, then a line for each file it wrote: the file's
# SHA-256, two spaces and its absolute path, DESTDIR included. A path may
# hold any character but a line feed, so the record is read line by line,
# never as a list: each path is a variable of its own. Each install's
# lines are kept as they are, to write back.
set(installs 0)
if(EXISTS "${record}")
  file(READ "${record}" rest)
  while(NOT rest STREQUAL "")
    next_line(rest line)
    if(line MATCHES "^DESTDIR=(.*)")
      math(EXPR installs "${installs} + 1")
      set(i ${installs})
      set(destdir_${i} "${CMAKE_MATCH_1}")
      set(files_${i} 0)
    elseif(line MATCHES "^prefix=(.*)")
      set(prefix_${i} "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([0-9a-f]+)  (.*)")
      math(EXPR files_${i} "${files_${i}} + 1")
      set(j ${files_${i}})
      set(sha_${i}_${j} "${CMAKE_MATCH_1}")
      set(path_${i}_${j} "${CMAKE_MATCH_2}")
    endif()
    string(APPEND entry_${i} "${line}\n")
  endwhile()
endif()

# Writes the record back without the install dropped. It goes where none
# is left and CMake's manifest went too: while that manifest is there, the
# record tells it from one of an install made before the record was kept.
macro(write_record dropped)
  set(text "")
  foreach(i RANGE 1 ${installs})
    if(NOT i EQUAL ${dropped})
      string(APPEND text "${entry_${i}}")
    endif()
  endforeach()
  if(text STREQUAL "" AND NOT EXISTS "${manifest}")
    file(REMOVE "${record}")
  else()
    file(WRITE "${record}" "${text}")
  endif()
endmacro()

# The DESTDIR of the environment, absolute, as the install takes it in the
# current directory, or nothing.
set(destdir "$ENV{DESTDIR}")
if(NOT destdir STREQUAL "")
  get_filename_component(destdir "${destdir}" ABSOLUTE)
endif()

# The install at the prefix given, with the DESTDIR of the environment;
# with no prefix, the last under that DESTDIR, or with none, the last of
# all. That is the one to remove, or, for an install, the one it replaces.
if(DEFINED CMAKE_INSTALL_PREFIX)
  get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
endif()
set(chosen 0)
set(i ${installs})
while(i GREATER 0 AND chosen EQUAL 0)
  if(DEFINED prefix)
    if(destdir_${i} STREQUAL destdir AND prefix_${i} STREQUAL prefix)
      set(chosen ${i})
    endif()
  elseif(destdir STREQUAL "" OR destdir_${i} STREQUAL destdir)
    set(chosen ${i})
  endif()
  math(EXPR i "${i} - 1")
endwhile()

# An install records itself, after its files are in place: each program
# and its page, at the path that CMake's install gives it, with the bytes it
# holds now. cpack's own installs, into a folder _CPack_Packages, are not
# recorded, but they leave a record, if empty, as the manifest they leave
# is not that of an install made before the record was kept.
if(RECORD_INSTALL)
  math(EXPR installs "${installs} + 1")
  set(entry_${installs} "DESTDIR=${destdir}\nprefix=${prefix}\n")
  foreach(name IN ITEMS @PROGRAMS@)
    foreach(file IN ITEMS "@QUOTED_CMAKE_INSTALL_BINDIR@/${name}@CMAKE_EXECUTABLE_SUFFIX@"
                          "@QUOTED_CMAKE_INSTALL_MANDIR@/man1/${name}.1")
      get_filename_component(install "${file}" ABSOLUTE BASE_DIR "${prefix}")
      get_filename_component(path "${destdir}${install}" ABSOLUTE)
      string(FIND "${path}" "/_CPack_Packages/" cpack)
      if(NOT cpack EQUAL -1)
        if(NOT EXISTS "${record}")
          file(TOUCH "${record}")
        endif()
        return()
      endif()
      string(FIND "${path}" "\n" newline)
      if(NOT newline EQUAL -1)
        message(WARNING "The install is not recorded, so that the uninstall cannot remove it, as "
                        "the path of a file holds a line feed: ${path}")
        return()
      endif()
      file(SHA256 "${path}" sha)
      string(APPEND entry_${installs} "${sha}  ${path}\n")
    endforeach()
  endforeach()
  write_record(${chosen})
  return()
endif()

# Where nothing recorded is at that place, the message names each place
# that is, as the arguments that name it. Where the build has no record but
# CMake's manifest, as after an install made before the record was kept, it
# names the files that manifest lists.
if(chosen EQUAL 0)
  if(installs GREATER 0)
    set(asked "with the prefix ${prefix}")
    if(NOT DEFINED prefix)
      set(asked "at all")
    endif()
    if(NOT destdir STREQUAL "")
      string(APPEND asked " under DESTDIR ${destdir}")
    endif()
    set(places "")
    foreach(i RANGE 1 ${installs})
      string(APPEND places "\n--   DESTDIR=${destdir_${i}} -DCMAKE_INSTALL_PREFIX=${prefix_${i}}")
    endforeach()
    message(STATUS "Uninstalled: nothing to remove, as no install from this build is recorded "
                   "${asked}; these are, the last one last:${places}")
  elseif(EXISTS "${record}" OR NOT EXISTS "${manifest}")
    message(STATUS "Uninstalled: nothing to remove, as no install from this build is recorded")
  else()
    file(READ "${manifest}" listed)
    string(STRIP "${listed}" listed)
    string(REPLACE "\n" "\n--   " listed "${listed}")
    message(STATUS "Uninstalled: nothing removed, as no install from this build is recorded; its "
                   "last install, made before the record was kept, wrote these files, as "
                   "${manifest} lists them, to remove by hand:\n--   ${listed}")
  endif()
  return()
endif()

# Each file the install wrote is removed where it still holds the bytes the
# install recorded, but for the build's own files: the programs it built
# and their pages, whatever links lead there. A file that is not there is
# skipped, as already removed.
set(c ${chosen})
file(REAL_PATH "${build}" real_build)
set(ours "")
set(already_gone "")
set(refused 0)
set(j 0)
while(j LESS files_${c})
  math(EXPR j "${j} + 1")
  set(path "${path_${c}_${j}}")
  set(why "")
  if(IS_SYMLINK "${path}")
    set(why "Differs, as it is a link, which no install writes")
  elseif(IS_DIRECTORY "${path}")
    set(why "Differs, as it is a directory, which no install writes")
  elseif(EXISTS "${path}")
    file(REAL_PATH "${path}" real)
    set(real_${j} "${real}")
    string(FIND "${real}" "${real_build}/bin/" in_bin)
    string(FIND "${real}" "${real_build}/man/" in_man)
    file(SHA256 "${path}" there)
    if(in_bin EQUAL 0 OR in_man EQUAL 0)
      set(why "Kept, as it is the build's own file")
    elseif(NOT there STREQUAL sha_${c}_${j})
      set(why "Differs, as it changed since the install")
    else()
      list(APPEND ours ${j})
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
      set(why "Kept, as it cannot be read to compare it with what was installed")
    elseif(NOT hidden EQUAL 0)
      set(why "Kept, as ${dir} cannot be searched for it")
    endif()
  endif()
  if(why)
    message(STATUS "${why}: ${path}")
    math(EXPR refused "${refused} + 1")
  elseif(NOT EXISTS "${path}")
    list(APPEND already_gone ${j})
  endif()
endwhile()

# A file that dpkg has of a package is that package's, also where this
# build made it. dpkg is asked once for the real paths of all, and, as
# Debian 12 lists a file of /usr/bin/, /usr/lib/, ... as /bin/..., /lib/...,
# for each without /usr too. It looks up a path as it is, where '\' escapes
# its wildcards (a pattern with one it matches with every file it has). The
# paths go to it through the environment, a line each, as a list would
# split them; its answers, "package[, package...]: path", come in the
# order of its database, so each is matched back by its path. Its status 1
# says only that some path has no package.
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY AND ours)
  set(patterns "")
  foreach(j IN LISTS ours)
    set(merged_${j} "")
    string(FIND "${real_${j}}" "/usr/" at)
    if(at EQUAL 0)
      string(SUBSTRING "${real_${j}}" 4 -1 merged_${j})
    endif()
    foreach(pattern IN ITEMS "${real_${j}}" "${merged_${j}}")
      if(pattern STREQUAL "")
        continue()
      endif()
      foreach(char IN ITEMS "\\" "*" "?" "[")
        string(REPLACE "${char}" "\\${char}" pattern "${pattern}")
      endforeach()
      string(APPEND patterns "${pattern}\n")
    endforeach()
  endforeach()
  set(ENV{DPKG_QUERY_PATHS} "${patterns}")
  execute_process(COMMAND sh -c "IFS='\n'; set -f; exec \"$0\" --search $DPKG_QUERY_PATHS" "${DPKG_QUERY}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE answers ERROR_VARIABLE error)
  if(NOT status EQUAL 0 AND NOT status EQUAL 1)
    string(STRIP "${error}" error)
    message(FATAL_ERROR "Nothing removed, as ${DPKG_QUERY}, asked which package has these files, "
                        "failed (${status}): ${error}")
  endif()
  # A list of packages holds no ": /", and a space only after a comma,
  # unlike a line such as "diversion by package from: path".
  while(NOT answers STREQUAL "")
    next_line(answers line)
    string(FIND "${line}" ": /" at)
    if(at LESS 1)
      continue()
    endif()
    string(SUBSTRING "${line}" 0 ${at} packages)
    math(EXPR at "${at} + 2")
    string(SUBSTRING "${line}" ${at} -1 answered)
    foreach(j IN LISTS ours)
      if((answered STREQUAL real_${j} OR answered STREQUAL merged_${j}) AND NOT packages MATCHES "[^,] ")
        set(package_${j} "${packages}")
      endif()
    endforeach()
  endwhile()
  set(unowned "")
  foreach(j IN LISTS ours)
    if(DEFINED package_${j})
      message(STATUS "Kept, as dpkg has it of the package ${package_${j}}, which apt or dpkg removes: "
                     "${path_${c}_${j}}")
      math(EXPR refused "${refused} + 1")
    else()
      list(APPEND unowned ${j})
    endif()
  endforeach()
  set(ours "${unowned}")
endif()
if(refused GREATER 0)
  set(are "files are")
  if(refused EQUAL 1)
    set(are "file is")
  endif()
  message(FATAL_ERROR "Nothing removed, as ${refused} ${are} to stay, each named above with the "
                      "reason; remove by hand any of them you mean to go, and run the uninstall again")
endif()

# All or nothing: each file is renamed aside in its folder, which takes the
# same rights as removing it, as no test of them would tell for root, an
# immutable file or a read-only file system. Where one cannot be, those
# renamed are put back. NO_REPLACE is not used: CMake 3.25 only links the
# new name there and keeps the old one.
string(RANDOM LENGTH 8 random)
set(moved "")
set(failed 0)
set(denied FALSE)
foreach(j IN LISTS ours)
  set(path "${path_${c}_${j}}")
  set(aside "${path}.uninstall-${random}")
  if(EXISTS "${aside}" OR IS_SYMLINK "${aside}")
    set(result "${aside} is in the way")
  else()
    file(RENAME "${path}" "${aside}" RESULT result)
  endif()
  if(result)
    message(STATUS "Left, as it could not be removed (${result}): ${path}")
    math(EXPR failed "${failed} + 1")
    if(result STREQUAL "Permission denied")
      set(denied TRUE)
    endif()
  else()
    list(APPEND moved ${j})
  endif()
endforeach()
if(denied)
  message(STATUS "Run the uninstall with sudo where the install needed it.")
endif()
if(failed GREATER 0)
  foreach(j IN LISTS moved)
    set(path "${path_${c}_${j}}")
    file(RENAME "${path}.uninstall-${random}" "${path}" RESULT result)
    if(result)
      message(STATUS "Left as ${path}.uninstall-${random}, as it could not be renamed back "
                     "(${result}): ${path}")
    endif()
  endforeach()
  message(FATAL_ERROR "Nothing removed, as ${failed} of the files could not be removed")
endif()

# Removing a file renamed aside fails only where something changed since:
# that one is put back where it can be, the others are removed, and each is
# named as removed or left. The install's entry goes where none is left.
set(left 0)
set(gone "")
foreach(j IN LISTS moved)
  set(path "${path_${c}_${j}}")
  set(aside "${path}.uninstall-${random}")
  file(REMOVE "${aside}")
  if(EXISTS "${aside}" OR IS_SYMLINK "${aside}")
    file(RENAME "${aside}" "${path}" RESULT result)
    if(result)
      message(STATUS "Left as ${aside}, as it could not be removed nor renamed back "
                     "(${result}): ${path}")
    else()
      message(STATUS "Left, as it could not be removed: ${path}")
    endif()
    math(EXPR left "${left} + 1")
  else()
    message(STATUS "Removed: ${path}")
    list(APPEND gone ${j})
  endif()
endforeach()
list(LENGTH gone removed)
set(files "files")
if(removed EQUAL 1)
  set(files "file")
endif()
if(left GREATER 0)
  message(FATAL_ERROR "Uninstall incomplete: ${removed} ${files} removed, ${left} left")
endif()
# CMake's manifest lists each file of the last install a line, without
# DESTDIR, and a path that holds a ';' as two lines: it goes where each
# file it lists is one of this install's, removed now or gone before.
if(EXISTS "${manifest}")
  file(READ "${manifest}" listed)
  set(listed "\n${listed}\n")
  string(LENGTH "${destdir_${c}}" skip)
  foreach(j IN LISTS gone already_gone)
    string(SUBSTRING "${path_${c}_${j}}" ${skip} -1 line)
    string(REPLACE ";" "\n" line "${line}")
    string(REPLACE "\n${line}\n" "\n" listed "${listed}")
  endforeach()
  string(STRIP "${listed}" listed)
  if(listed STREQUAL "")
    file(REMOVE "${manifest}")
  endif()
endif()
write_record(${c})

set(place "${prefix_${c}}")
if(NOT destdir_${c} STREQUAL "")
  set(place "${prefix_${c}} under DESTDIR ${destdir_${c}}")
endif()
if(removed EQUAL 0)
  message(STATUS "Uninstalled: nothing to remove, as none of the files of the install at "
                 "${place} is there")
else()
  message(STATUS "Uninstalled: ${removed} ${files} removed, of the install at ${place}")
endif()
