# SPDX-License-Identifier: MIT
# [DESTDIR=...] cmake [-DCMAKE_INSTALL_PREFIX=...] -P build/uninstall.cmake
#
# Removes one install from this build directory: the last one, the last
# under that DESTDIR, or the one at that prefix. Each install runs this
# file too, with INSTALL_STEP "begin" before it writes any file and "end"
# once its files are in place. What it does, each marked so where it is
# done below:
# (1) The record: a file for each place an install went (its DESTDIR and
#     prefix) in build/install-records/, written whole to a new file and
#     renamed into place. A sequence number orders the installs. One
#     install or uninstall from a build runs at a time, under a lock on
#     the file that the configure made.
# (2) Before an install writes any file, it checks that it can record
#     each one: the record can be written, CMake's manifest too, no path
#     is one the uninstall would refuse, and dpkg, asked once, has none
#     of them of a package. Else it writes nothing and says why.
# (3) It then records itself as unfinished, keeping the files of an
#     earlier install at the same place, and once its files are in place
#     records each with its SHA-256, as finished.
# (4) The uninstall removes nothing of an install that did not finish.
# (5) It takes from the record only a path that an install could write.
# (6) It first puts back each file that an uninstall stopped midway left
#     renamed aside, so that it finishes that uninstall.
# (7) It refuses anything in a file's place but a regular file with the
#     bytes recorded, the build's own files, and a package's file.
# (8) All or nothing: it renames each file aside, checks it again there,
#     and only then removes them; the entry goes once all are gone.
# (9) Where nothing is recorded at the place asked for, it names the
#     places that are, or the files of an install made before the record
#     was kept, as CMake's manifest lists them.
# (10) CMake's manifest: an install moves one aside that another user
#     left, and the uninstall removes it where it lists only files gone.
#     A record of 1.4.1, one file, becomes a file for each place.
# BUILDING.md says what the uninstall removes and what it refuses.
cmake_minimum_required(VERSION 3.22)
set(build "${CMAKE_CURRENT_LIST_DIR}")
set(records "${build}/install-records")
set(lock "${records}/lock")
set(manifest "${build}/install_manifest.txt")
# Made by the configure that made the record's folder, where CMake's
# manifest was there already: that of an install made before the record
# was kept. The next install replaces that manifest.
set(unrecorded "${records}/manifest-unrecorded")
set(programs @PROGRAMS@)

# The DESTDIR of the environment and the prefix, absolute, as the install
# takes them in the current directory.
set(destdir "$ENV{DESTDIR}")
if(NOT destdir STREQUAL "")
  get_filename_component(destdir "${destdir}" ABSOLUTE)
endif()
if(DEFINED CMAKE_INSTALL_PREFIX)
  get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
endif()

# The place's record file, named by a hash of its DESTDIR and prefix.
function(record_of destdir prefix var)
  string(SHA256 key "${destdir}\n${prefix}")
  string(SUBSTRING "${key}" 0 16 key)
  set(${var} "${records}/${key}.txt" PARENT_SCOPE)
endfunction()

# (5) whether a path is one that an install at DESTDIR and PREFIX
# writes: absolute, with no "." or ".." part, under them, and named as one
# of the build's programs or pages.
function(could_write path destdir prefix var)
  set(${var} FALSE PARENT_SCOPE)
  set(under "${destdir}${prefix}/")
  if(prefix STREQUAL "/")
    set(under "${destdir}/")
  endif()
  get_filename_component(normal "${path}" ABSOLUTE)
  string(FIND "${path}" "${under}" at)
  get_filename_component(name "${path}" NAME)
  if(NOT normal STREQUAL path OR NOT at EQUAL 0)
    return()
  endif()
  foreach(program IN LISTS programs)
    if(name STREQUAL "${program}@CMAKE_EXECUTABLE_SUFFIX@" OR name STREQUAL "${program}.1")
      set(${var} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# (1) the entries, read from the record files, each a place: destdir_I,
# prefix_I, sequence_I, state_I, files_I, and for each file J sha_I_J and
# path_I_J; a line that is none of these is bad_I_K. A path may hold any
# character but a line feed, so the record is read line by line, never as
# a list: each path is a variable of its own. A record of version 1.4.1,
# install_record.txt, holds several entries, the oldest first.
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
macro(read_entries file)
  file(READ "${file}" rest)
  set(in_entry FALSE)
  while(NOT rest STREQUAL "")
    next_line(rest line)
    if(line MATCHES "^DESTDIR=(.*)")
      set(in_entry TRUE)
      math(EXPR installs "${installs} + 1")
      set(i ${installs})
      list(APPEND entries ${i})
      set(destdir_${i} "${CMAKE_MATCH_1}")
      set(prefix_${i} "")
      set(sequence_${i} 0)
      set(state_${i} finished)
      set(files_${i} 0)
      set(bad_${i} 0)
      set(file_${i} "${file}")
    elseif(NOT in_entry)
      continue()
    elseif(line MATCHES "^prefix=(.*)")
      set(prefix_${i} "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^sequence=([0-9]+)$")
      set(sequence_${i} ${CMAKE_MATCH_1})
    elseif(line MATCHES "^state=(finished|unfinished)$")
      set(state_${i} ${CMAKE_MATCH_1})
    elseif(line MATCHES "^([0-9a-f]+)  (.*)")
      string(LENGTH "${CMAKE_MATCH_1}" length)
      set(sha "${CMAKE_MATCH_1}")
      set(path "${CMAKE_MATCH_2}")
      could_write("${path}" "${destdir_${i}}" "${prefix_${i}}" ours)
      if(length EQUAL 64 AND ours)
        math(EXPR files_${i} "${files_${i}} + 1")
        set(sha_${i}_${files_${i}} "${sha}")
        set(path_${i}_${files_${i}} "${path}")
      else()
        math(EXPR bad_${i} "${bad_${i}} + 1")
        set(bad_${i}_${bad_${i}} "${line}")
      endif()
    else()
      math(EXPR bad_${i} "${bad_${i}} + 1")
      set(bad_${i}_${bad_${i}} "${line}")
    endif()
  endwhile()
endmacro()

# The numbers 1 to N into the variable named, none for 0, as foreach(RANGE
# 1 0) counts down.
function(numbers n var)
  set(list "")
  if(n GREATER 0)
    foreach(k RANGE 1 ${n})
      list(APPEND list ${k})
    endforeach()
  endif()
  set(${var} "${list}" PARENT_SCOPE)
endfunction()

# Writes the entry I to its place's file, whole: a new file, readable by
# all whatever the umask, renamed into place.
function(write_entry i)
  set(text "DESTDIR=${destdir_${i}}\nprefix=${prefix_${i}}\nsequence=${sequence_${i}}\nstate=${state_${i}}\n")
  numbers(${files_${i}} each)
  foreach(j IN LISTS each)
    string(APPEND text "${sha_${i}_${j}}  ${path_${i}_${j}}\n")
  endforeach()
  record_of("${destdir_${i}}" "${prefix_${i}}" file)
  # Another user's file of that name, left by a stopped install, is removed first.
  file(REMOVE "${file}.new")
  file(WRITE "${file}.new" "${text}")
  file(CHMOD "${file}.new" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(RENAME "${file}.new" "${file}")
endfunction()

# Asks dpkg once which package has the files J given, by their real paths
# real_J, setting package_J for each that one has. As Debian 12 lists a
# file of /usr/bin/, /usr/lib/, ... as /bin/..., /lib/..., it asks for each
# without /usr too. It looks up a path as it is, where '\' escapes its
# wildcards. The paths go to it through the environment, a line each, as a
# list would split them; its answers, "package[, package...]: path", come
# in the order of its database, so each is matched back by its path. Its
# status 1 says only that some path has no package. DPKG_QUERY in the
# environment names another dpkg-query.
macro(ask_dpkg nothing)
  set(refusal "")
  set(dpkg_query "$ENV{DPKG_QUERY}")
  if(dpkg_query STREQUAL "")
    find_program(found_dpkg_query dpkg-query)
    set(dpkg_query "${found_dpkg_query}")
  endif()
  set(patterns "")
  foreach(j IN ITEMS ${ARGN})
    set(merged_${j} "")
    string(FIND "${real_${j}}" "/usr/" at)
    if(at EQUAL 0)
      string(SUBSTRING "${real_${j}}" 4 -1 merged_${j})
    endif()
    foreach(pattern IN ITEMS "${real_${j}}" "${merged_${j}}")
      if(NOT pattern STREQUAL "")
        foreach(char IN ITEMS "\\" "*" "?" "[")
          string(REPLACE "${char}" "\\${char}" pattern "${pattern}")
        endforeach()
        string(APPEND patterns "${pattern}\n")
      endif()
    endforeach()
  endforeach()
  if(dpkg_query AND NOT patterns STREQUAL "")
    set(ENV{DPKG_QUERY_PATHS} "${patterns}")
    execute_process(COMMAND sh -c "IFS='\n'; set -f; exec \"$0\" --search $DPKG_QUERY_PATHS" "${dpkg_query}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE answers ERROR_VARIABLE error)
    if(NOT status EQUAL 0 AND NOT status EQUAL 1)
      string(STRIP "${error}" error)
      string(CONCAT refusal "${nothing}, as ${dpkg_query}, asked which package has these files, "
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
      foreach(j IN ITEMS ${ARGN})
        if((answered STREQUAL "${real_${j}}" OR answered STREQUAL "${merged_${j}}")
           AND NOT packages MATCHES "[^,] ")
          set(package_${j} "${packages}")
        endif()
      endforeach()
    endwhile()
  endif()
endmacro()

# Whether a path, taken from the current folder, holds a ".." that takes
# it elsewhere than the same path with that ".." taken off by name, as
# after a link. The shell's cd -P takes "..", as the system does, from
# where the links lead; file(REAL_PATH) takes it off by name first.
function(climbs_a_link path var)
  set(${var} FALSE PARENT_SCOPE)
  if(NOT CMAKE_HOST_UNIX)
    return()
  endif()
  get_filename_component(here . ABSOLUTE)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${here}/${path}")
  endif()
  set(head "")
  while(path MATCHES "^/+([^/]*)(.*)$")
    set(part "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    if(part STREQUAL ".." AND IS_DIRECTORY "${head}")
      execute_process(COMMAND sh -c "cd -P -- \"$1/..\" && pwd -P" sh "${head}" OUTPUT_VARIABLE taken
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      get_filename_component(named "${head}/.." ABSOLUTE)
      file(REAL_PATH "${named}" named)
      if(NOT taken STREQUAL named)
        set(${var} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
    string(APPEND head "/${part}")
  endwhile()
endfunction()

# The nearest folder that is there of those a path lies in, or the path
# itself where it is there, and whether a real path is in the build's own
# bin/ or man/, which no install writes over and no uninstall removes.
function(nearest_there path var)
  allowed(-e there "${path}")
  while(NOT there AND NOT IS_DIRECTORY "${path}")
    get_filename_component(up "${path}" DIRECTORY)
    if(up STREQUAL path)
      break()
    endif()
    set(path "${up}")
  endwhile()
  set(${var} "${path}" PARENT_SCOPE)
endfunction()
# For each line of the text given, a path, whether test(1) says TEST of
# it: with -w, of it or else of the nearest folder of those it lies in
# that is there, as nearest_there finds it. A list of TRUE and FALSE, in
# their order; all TRUE where there is no test(1). It is asked in one
# shell for all, as a process for each took most of an install's time.
function(test_each test paths var)
  set(answers "")
  if(CMAKE_HOST_UNIX)
    set(ENV{MALIBROJACI_PATHS} "${paths}")
    set(nearest "")
    if(test STREQUAL "-w")
      set(nearest [[if ! test -e "$d"; then
    while ! test -d "$d"; do up=${d%/*}; up=${up:-/}; [ "$up" != "$d" ] || break; d=$up; done
  fi]])
    endif()
    execute_process(COMMAND sh -c "IFS='\n'; set -f; for d in $MALIBROJACI_PATHS; do ${nearest}
  if test ${test} \"$d\"; then echo TRUE; else echo FALSE; fi
done" OUTPUT_VARIABLE answers)
    string(STRIP "${answers}" answers)
    string(REPLACE "\n" ";" answers "${answers}")
  else()
    string(REGEX REPLACE "[^\n]*\n" "TRUE;" answers "${paths}")
  endif()
  set(${var} "${answers}" PARENT_SCOPE)
endfunction()
file(REAL_PATH "${build}" real_build)
function(is_own real var)
  string(FIND "${real}" "${real_build}/bin/" in_bin)
  string(FIND "${real}" "${real_build}/man/" in_man)
  if(in_bin EQUAL 0 OR in_man EQUAL 0)
    set(${var} TRUE PARENT_SCOPE)
  else()
    set(${var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Whether the path is a regular file (a link to one included), asked of
# test(1), as if() cannot tell a named pipe from a file and hashing one
# would wait for a writer.
function(is_file path var)
  set(${var} TRUE PARENT_SCOPE)
  if(CMAKE_HOST_UNIX)
    execute_process(COMMAND test -f "${path}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      set(${var} FALSE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Whether this user may write (-w) or read (-r) each path given, or each is
# there (-e), asked of test(1) where there is one, as CMake 3.25's if()
# cannot tell, and takes a file that cannot be read for none.
function(allowed how var)
  set(${var} TRUE PARENT_SCOPE)
  if(NOT CMAKE_HOST_UNIX AND how STREQUAL "-e")
    foreach(path IN LISTS ARGN)
      if(NOT EXISTS "${path}")
        set(${var} FALSE PARENT_SCOPE)
      endif()
    endforeach()
  elseif(CMAKE_HOST_UNIX)
    execute_process(COMMAND sh -c "for f; do test ${how} \"$f\" || exit 1; done" sh ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      set(${var} FALSE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# (1) the lock, then the entries. An install holds the lock from its
# first step to its end, as the process does.
macro(take_lock nothing)
  set(refusal "")
  allowed(-w may "${records}" "${lock}")
  if(NOT EXISTS "${lock}")
    string(CONCAT refusal "${nothing}, as ${lock}, which the configure makes, is not there: "
                  "configure this build directory again")
  elseif(NOT may)
    string(CONCAT refusal "${nothing}, as this user may not write the record of this build's "
                  "installs, ${records}: run it as the user who configured the build directory, or "
                  "with sudo")
  else()
    read_record()
  endif()
endmacro()
macro(read_record)
  file(LOCK "${lock}" GUARD PROCESS TIMEOUT 0 RESULT_VARIABLE busy)
  if(busy)
    message(STATUS "Waiting for another install or uninstall from this build to end")
    file(LOCK "${lock}" GUARD PROCESS)
  endif()
  # The record's folder, with brackets, stars and question marks as
  # themselves in the pattern.
  set(pattern "${records}")
  foreach(char IN ITEMS "[" "*" "?")
    string(REPLACE "${char}" "[${char}]" pattern "${pattern}")
  endforeach()
  file(GLOB record_files "${pattern}/*.txt")
  set(installs 0)
  set(entries "")
  foreach(file IN LISTS record_files)
    allowed(-r may "${file}")
    if(may)
      read_entries("${file}")
    else()
      string(CONCAT refusal "${nothing}, as this user may not read ${file}, the entry of an install by "
                    "another user: run it as that user, or with sudo")
    endif()
  endforeach()
  # (10) a record of 1.4.1 becomes a file for each place, in its order.
  if(EXISTS "${build}/install_record.txt")
    set(old ${installs})
    read_entries("${build}/install_record.txt")
    set(i ${old})
    while(i LESS installs)
      math(EXPR i "${i} + 1")
      math(EXPR sequence_${i} "${i} - ${old}")
      write_entry(${i})
      record_of("${destdir_${i}}" "${prefix_${i}}" file_${i})
    endwhile()
    file(REMOVE "${build}/install_record.txt")
  endif()
  set(last_sequence 0)
  foreach(i IN LISTS entries)
    if(sequence_${i} GREATER last_sequence)
      set(last_sequence ${sequence_${i}})
    endif()
  endforeach()
endmacro()

# The entry at this prefix, with the DESTDIR of the environment; with no
# prefix, the last under that DESTDIR, or with none, the last of all.
macro(choose)
  set(chosen 0)
  foreach(i IN LISTS entries)
    if(DEFINED prefix)
      set(here FALSE)
      if(destdir_${i} STREQUAL destdir AND prefix_${i} STREQUAL prefix)
        set(here TRUE)
      endif()
    elseif(destdir STREQUAL "" OR destdir_${i} STREQUAL destdir)
      set(here TRUE)
    else()
      set(here FALSE)
    endif()
    if(here AND (chosen EQUAL 0 OR sequence_${i} GREATER sequence_${chosen}))
      set(chosen ${i})
    endif()
  endforeach()
endmacro()

# (2, 3) the install's own steps. The paths it writes: each program
# and its page, where CMake's install puts them.
if(DEFINED INSTALL_STEP)
  set(nothing "Nothing installed")
  # (10) a manifest that another user left, as root does after sudo, would stop
  # this install, cpack's too, at its end: it goes first, as the record
  # holds all that the uninstall needs of it.
  if(INSTALL_STEP STREQUAL "begin")
    allowed(-e there "${manifest}")
  endif()
  if(INSTALL_STEP STREQUAL "begin" AND there)
    allowed(-w may "${manifest}")
    if(NOT may)
      file(REMOVE "${manifest}")
    endif()
    allowed(-w may "${manifest}")
    allowed(-e there "${manifest}")
    if(there AND NOT may)
      message(FATAL_ERROR "${nothing}, as this user may not write CMake's manifest ${manifest}: run it as "
                          "the user who configured the build directory, or with sudo")
    endif()
  endif()
  # Each path as the install takes it, DESTDIR put in front, which takes a
  # drive letter off, and as the record names it, with no "." or "..".
  set(n 0)
  set(climbs "")
  foreach(name IN LISTS programs)
    foreach(file IN ITEMS "@QUOTED_CMAKE_INSTALL_BINDIR@/${name}@CMAKE_EXECUTABLE_SUFFIX@"
                          "@QUOTED_CMAKE_INSTALL_MANDIR@/man1/${name}.1")
      set(given "${file}")
      if(NOT IS_ABSOLUTE "${file}")
        set(given "${CMAKE_INSTALL_PREFIX}/${file}")
      endif()
      get_filename_component(install "${file}" ABSOLUTE BASE_DIR "${prefix}")
      if(NOT "$ENV{DESTDIR}" STREQUAL "" AND install MATCHES "^[A-Za-z]:/")
        string(SUBSTRING "${install}" 2 -1 install)
        string(SUBSTRING "${given}" 2 -1 given)
      endif()
      get_filename_component(path "${destdir}${install}" ABSOLUTE)
      climbs_a_link("$ENV{DESTDIR}${given}" climbs_${name})
      string(FIND "$ENV{DESTDIR}${given}" "\\" backslash)
      if(climbs_${name} OR (CMAKE_HOST_UNIX AND NOT backslash EQUAL -1))
        string(APPEND climbs "\n  $ENV{DESTDIR}${given}")
      endif()
      # cpack's own installs, into a folder _CPack_Packages, are not
      # recorded; like any install, they replace CMake's manifest.
      string(FIND "${path}" "/_CPack_Packages/" cpack)
      if(NOT cpack EQUAL -1)
        file(REMOVE "${unrecorded}")
        return()
      endif()
      math(EXPR n "${n} + 1")
      set(written_${n} "${path}")
    endforeach()
  endforeach()

  if(INSTALL_STEP STREQUAL "begin")
    if(climbs)
      message(FATAL_ERROR "${nothing}, as these paths hold a \"..\" after a link, or a backslash, which "
                          "the install takes elsewhere than the record would name: give the prefix and "
                          "DESTDIR without them:${climbs}")
    endif()
    set(refused "")
    foreach(j RANGE 1 ${n})
      could_write("${written_${j}}" "${destdir}" "${prefix}" ours)
      string(FIND "${written_${j}}" "\n" newline)
      if(NOT ours OR NOT newline EQUAL -1)
        string(APPEND refused "\n  ${written_${j}}")
      endif()
    endforeach()
    if(refused)
      message(FATAL_ERROR "${nothing}, as the uninstall could not take these paths from the record: each "
                          "must lie under the prefix ${prefix}, and hold no line feed:${refused}")
    endif()
    take_lock("${nothing}")
    if(refusal)
      message(FATAL_ERROR "${refusal}")
    endif()
    # A file that a package has is that package's, which apt or dpkg replaces.
    foreach(j RANGE 1 ${n})
      get_filename_component(dir "${written_${j}}" DIRECTORY)
      get_filename_component(name "${written_${j}}" NAME)
      set(real_${j} "${written_${j}}")
      if(EXISTS "${written_${j}}")
        file(REAL_PATH "${written_${j}}" real_${j})
      elseif(IS_DIRECTORY "${dir}")
        file(REAL_PATH "${dir}" real_dir)
        set(real_${j} "${real_dir}/${name}")
      endif()
    endforeach()
    # A path this user may not write, in the file or the nearest folder
    # that is there, would stop the install midway, as without sudo; the
    # build's own files are not to be installed over.
    set(denied "")
    set(own "")
    numbers(${n} indices)
    # A line each, as they hold no line feed, and may hold a ';'.
    set(paths "")
    foreach(j IN LISTS indices)
      string(APPEND paths "${written_${j}}\n")
    endforeach()
    test_each(-w "${paths}" writable)
    foreach(j IN LISTS indices)
      math(EXPR at "${j} - 1")
      list(GET writable ${at} may)
      if(NOT may)
        string(APPEND denied "\n  ${written_${j}}")
      endif()
      is_own("${real_${j}}" build_file)
      if(build_file)
        string(APPEND own "\n  ${written_${j}}")
      endif()
    endforeach()
    if(own)
      message(FATAL_ERROR "${nothing}, as these paths are the build's own files: give another prefix:${own}")
    endif()
    if(denied)
      message(FATAL_ERROR "${nothing}, as this user may not write these paths: run it with sudo, or give a "
                          "prefix this user may write to:${denied}")
    endif()
    ask_dpkg("${nothing}" ${indices})
    if(refusal)
      message(FATAL_ERROR "${refusal}")
    endif()
    set(owned "")
    foreach(j IN LISTS indices)
      if(DEFINED package_${j})
        string(APPEND owned "\n  ${written_${j}}, of the package ${package_${j}}")
      endif()
    endforeach()
    if(owned)
      message(FATAL_ERROR "${nothing}, as dpkg has files it would write of a package, which apt or dpkg "
                          "installs and removes:${owned}")
    endif()
    # This install replaces CMake's manifest.
    file(REMOVE "${unrecorded}")
  endif()

  # The entry at this place, with the files of the one before it there, if
  # any: unfinished, as it begins; finished, once the files are in place,
  # each file with the SHA-256 of its bytes now, after --strip the stripped
  # ones. The lock, taken by the first step, is held still.
  record_of("${destdir}" "${prefix}" own_file)
  set(installs 0)
  if(EXISTS "${own_file}")
    read_entries("${own_file}")
  endif()
  if(installs EQUAL 0)
    set(installs 1)
    set(files_1 0)
    set(sequence_1 0)
  endif()
  set(destdir_1 "${destdir}")
  set(prefix_1 "${prefix}")
  if(INSTALL_STEP STREQUAL "begin")
    math(EXPR sequence_1 "${last_sequence} + 1")
    set(state_1 unfinished)
  else()
    set(state_1 finished)
    foreach(j RANGE 1 ${n})
      set(k 0)
      numbers(${files_1} each)
      foreach(i IN LISTS each)
        if(path_1_${i} STREQUAL written_${j})
          set(k ${i})
        endif()
      endforeach()
      if(k EQUAL 0)
        math(EXPR files_1 "${files_1} + 1")
        set(k ${files_1})
        set(path_1_${k} "${written_${j}}")
      endif()
      file(SHA256 "${written_${j}}" sha_1_${k})
    endforeach()
  endif()
  write_entry(1)
  return()
endif()

# The uninstall. cmake -P reads no argument after the script, and a -D of
# another name is none of this script's: either would leave the install
# meant, and remove another.
set(nothing "Nothing removed")
set(unread "")
set(after_script FALSE)
set(k 1)
while(k LESS CMAKE_ARGC)
  set(arg "${CMAKE_ARGV${k}}")
  math(EXPR k "${k} + 1")
  if(after_script)
    string(APPEND unread " ${arg}")
  elseif(arg STREQUAL "-P")
    math(EXPR k "${k} + 1")
    set(after_script TRUE)
  elseif(arg MATCHES "^-D(.*)")
    set(definition "${CMAKE_MATCH_1}")
    if(definition STREQUAL "")
      set(definition "${CMAKE_ARGV${k}}")
      math(EXPR k "${k} + 1")
    endif()
    if(NOT definition MATCHES "^CMAKE_INSTALL_PREFIX(:[A-Za-z]+)?=")
      string(APPEND unread " -D${definition}")
    endif()
  endif()
endwhile()
if(unread)
  message(FATAL_ERROR "${nothing}, as the uninstall takes only -DCMAKE_INSTALL_PREFIX=..., before -P, "
                      "and reads none of these:${unread}")
endif()
take_lock("${nothing}")
if(refusal)
  message(FATAL_ERROR "${refusal}")
endif()
choose()

# (9) where nothing recorded is at that place, the message names each
# place that is, as the arguments that name it. Where the build has no
# record but CMake's manifest, as after an install made before the record
# was kept, it names the files that manifest lists.
if(chosen EQUAL 0)
  if(installs GREATER 0)
    set(asked "with the prefix ${prefix}")
    if(NOT DEFINED prefix AND destdir STREQUAL "")
      set(asked "at all")
    elseif(NOT DEFINED prefix)
      set(asked "")
    endif()
    if(NOT destdir STREQUAL "")
      string(APPEND asked " under DESTDIR ${destdir}")
    endif()
    string(STRIP "${asked}" asked)
    set(places "")
    set(s 0)
    while(s LESS last_sequence)
      math(EXPR s "${s} + 1")
      foreach(i IN LISTS entries)
        if(sequence_${i} EQUAL s)
          string(APPEND places "\n--   DESTDIR=${destdir_${i}} -DCMAKE_INSTALL_PREFIX=${prefix_${i}}")
        endif()
      endforeach()
    endwhile()
    message(STATUS "Uninstalled: nothing to remove, as no install from this build is recorded "
                   "${asked}; these are, the last one last:${places}")
  elseif(NOT EXISTS "${unrecorded}" OR NOT EXISTS "${manifest}")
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

set(c ${chosen})
set(place "${prefix_${c}}")
if(NOT destdir_${c} STREQUAL "")
  set(place "${prefix_${c}} under DESTDIR ${destdir_${c}}")
endif()

# (4) an install that did not finish may have written files it has not
# recorded, and those it has may hold other bytes now.
if(state_${c} STREQUAL "unfinished")
  message(FATAL_ERROR "${nothing}, as the install at ${place} did not finish: install there again, as "
                      "before, then run the uninstall again; or, to leave its files there and forget it, "
                      "remove ${file_${c}}")
endif()

# (5) a line of the entry that is no file an install at its place
# could write is named, and nothing removed.
set(under "${destdir_${c}}${prefix_${c}}")
get_filename_component(normal "${under}" ABSOLUTE)
if(NOT IS_ABSOLUTE "${prefix_${c}}" OR NOT normal STREQUAL under)
  math(EXPR bad_${c} "${bad_${c}} + 1")
  set(bad_${c}_${bad_${c}} "DESTDIR=${destdir_${c}} prefix=${prefix_${c}}")
endif()
if(bad_${c} GREATER 0)
  foreach(k RANGE 1 ${bad_${c}})
    message(STATUS "Refused, as no install at ${place} writes it: ${bad_${c}_${k}}")
  endforeach()
  message(FATAL_ERROR "${nothing}, as ${bad_${c}} lines of the record ${file_${c}} are not of an "
                      "install, each named above; mend or remove that file")
endif()

# (6) a file that an uninstall stopped midway renamed aside, to the
# name ".uninstall" after its own, is put back where its own place is
# empty and it holds the bytes recorded, so that this run finishes that
# one. Anything else of that name is in the way.
set(refused 0)
numbers(${files_${c}} files_of_c)
foreach(j IN LISTS files_of_c)
  set(path "${path_${c}_${j}}")
  set(aside "${path}.uninstall")
  if(NOT EXISTS "${aside}" AND NOT IS_SYMLINK "${aside}")
    continue()
  endif()
  set(back FALSE)
  set(there "")
  is_file("${aside}" regular)
  if(regular AND NOT IS_SYMLINK "${aside}")
    file(SHA256 "${aside}" there)
  endif()
  if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}" AND NOT IS_SYMLINK "${aside}")
    if(regular)
      if(there STREQUAL sha_${c}_${j})
        file(RENAME "${aside}" "${path}" RESULT result)
        if(NOT result)
          set(back TRUE)
          message(STATUS "Put back, as a stopped uninstall left it renamed aside: ${path}")
        endif()
      endif()
    endif()
  endif()
  if(NOT back AND there STREQUAL sha_${c}_${j})
    message(STATUS "Kept, as a stopped uninstall left a copy of it, ${aside}, which is in the way: "
                   "remove that copy: ${path}")
  elseif(NOT back)
    message(STATUS "Kept, as ${aside} is in the way, which this install did not write: ${path}")
  endif()
  if(NOT back)
    math(EXPR refused "${refused} + 1")
  endif()
endforeach()

# (7) each file the install wrote is removed where it is still a
# regular file with the bytes the install recorded, but for the build's
# own files: the programs it built and their pages, whatever links lead
# there. A file that is not there is skipped, as already removed.
set(ours "")
set(already_gone "")
set(paths "")
foreach(j IN LISTS files_of_c)
  string(APPEND paths "${path_${c}_${j}}\n")
endforeach()
test_each(-f "${paths}" regular_files)
foreach(j IN LISTS files_of_c)
  set(path "${path_${c}_${j}}")
  math(EXPR at "${j} - 1")
  list(GET regular_files ${at} regular)
  set(why "")
  if(IS_SYMLINK "${path}")
    set(why "Differs, as it is a link, which no install writes")
  elseif(IS_DIRECTORY "${path}")
    set(why "Differs, as it is a directory, which no install writes")
  elseif(EXISTS "${path}")
    if(NOT regular)
      set(why "Differs, as it is not a regular file, which no install writes")
    else()
      file(REAL_PATH "${path}" real_${j})
      is_own("${real_${j}}" own)
      file(SHA256 "${path}" there)
      if(own)
        set(why "Kept, as it is the build's own file")
      elseif(NOT there STREQUAL sha_${c}_${j})
        set(why "Differs, as it changed since the install")
      else()
        list(APPEND ours ${j})
      endif()
    endif()
  elseif(CMAKE_HOST_UNIX)
    # EXISTS is false for a file that cannot be read, and for one in a
    # folder that cannot be searched: test(1) tells those from a file that
    # is not there, where the nearest of its folders that is there can be
    # searched.
    get_filename_component(dir "${path}" DIRECTORY)
    nearest_there("${dir}" dir)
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
endforeach()
if(ours)
  ask_dpkg("${nothing}" ${ours})
  if(refusal)
    message(FATAL_ERROR "${refusal}")
  endif()
endif()
foreach(j IN LISTS ours)
  if(DEFINED package_${j})
    message(STATUS "Kept, as dpkg has it of the package ${package_${j}}, which apt or dpkg removes: "
                   "${path_${c}_${j}}")
    math(EXPR refused "${refused} + 1")
  endif()
endforeach()
if(refused GREATER 0)
  set(are "files are")
  if(refused EQUAL 1)
    set(are "file is")
  endif()
  message(FATAL_ERROR "${nothing}, as ${refused} ${are} to stay, each named above with the "
                      "reason; remove by hand any of them you mean to go, and run the uninstall again")
endif()

# (8) all or nothing. Each file is renamed aside in its folder, which
# takes the same rights as removing it, as no test of them would tell for
# root, an immutable file or a read-only file system. Renamed, it is
# checked again: still a regular file, at the same real place (a folder on
# its way swapped for a link leads elsewhere) and with the bytes recorded.
# Where one cannot be renamed or differs, those renamed are put back.
set(moved "")
set(failed 0)
set(denied FALSE)
foreach(j IN LISTS ours)
  set(path "${path_${c}_${j}}")
  set(aside "${path}.uninstall")
  file(RENAME "${path}" "${aside}" RESULT result)
  if(result)
    message(STATUS "Left, as it could not be removed (${result}): ${path}")
    math(EXPR failed "${failed} + 1")
    if(result STREQUAL "Permission denied")
      set(denied TRUE)
    endif()
    continue()
  endif()
  list(APPEND moved ${j})
endforeach()
# Each checked again where it now is, once all are there.
set(asides "")
foreach(j IN LISTS moved)
  string(APPEND asides "${path_${c}_${j}}.uninstall\n")
endforeach()
test_each(-f "${asides}" regular_asides)
set(at 0)
foreach(j IN LISTS moved)
  set(path "${path_${c}_${j}}")
  set(aside "${path}.uninstall")
  list(GET regular_asides ${at} regular)
  math(EXPR at "${at} + 1")
  set(same FALSE)
  if(NOT IS_SYMLINK "${aside}")
    if(regular)
      file(REAL_PATH "${aside}" real)
      file(SHA256 "${aside}" there)
      if(real STREQUAL "${real_${j}}.uninstall" AND there STREQUAL sha_${c}_${j})
        set(same TRUE)
      endif()
    endif()
  endif()
  if(NOT same)
    message(STATUS "Left, as it changed while the uninstall ran: ${path}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()
if(denied)
  message(STATUS "Run the uninstall with sudo where the install needed it.")
endif()
if(failed GREATER 0)
  foreach(j IN LISTS moved)
    set(path "${path_${c}_${j}}")
    file(RENAME "${path}.uninstall" "${path}" RESULT result)
    if(result)
      message(STATUS "Left as ${path}.uninstall, as it could not be renamed back (${result}); the "
                     "uninstall run again puts it back: ${path}")
    endif()
  endforeach()
  message(FATAL_ERROR "${nothing}, as ${failed} of the files could not be removed")
endif()

# Removing a file renamed aside fails only where something changed since:
# that one is put back where it can be, the others are removed, and each is
# named as removed or left. The install's entry goes once none is left.
set(left 0)
set(gone "")
foreach(j IN LISTS moved)
  set(path "${path_${c}_${j}}")
  set(aside "${path}.uninstall")
  file(REMOVE "${aside}")
  if(EXISTS "${aside}" OR IS_SYMLINK "${aside}")
    file(RENAME "${aside}" "${path}" RESULT result)
    if(result)
      message(STATUS "Left as ${aside}, as it could not be removed nor renamed back "
                     "(${result}); the uninstall run again puts it back: ${path}")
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
# (10) CMake's manifest lists each file of the last install a line, without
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
file(REMOVE "${file_${c}}")

if(removed EQUAL 0)
  message(STATUS "Uninstalled: nothing to remove, as none of the files of the install at "
                 "${place} is there")
else()
  message(STATUS "Uninstalled: ${removed} ${files} removed, of the install at ${place}")
endif()
