# SPDX-License-Identifier: MIT
# cmake -DBUILD=... -DSOURCE=... -DCONFIG=... -DPROGRAMS=a,b,... -DVERSION=... -P install-test.cmake
#
# Installs from the build directory BUILD into scratch prefixes, checks that
# each installed page is the one in the tree SOURCE but for its version, and
# requires the uninstall to remove the install asked for by the record the
# installs keep: the last one, the last under a DESTDIR, or the one at a
# prefix, also at paths that hold ';' or brackets; to remove nothing where a
# file there changed since, is a link, a directory or the build's own, or is
# a package's as dpkg says, naming each such file with the reason; where
# nothing is recorded at the place asked for, to name the places that are;
# and where it may not remove a file, to give the reason and a hint of sudo,
# and remove none. It leaves nothing behind, not even a missing TMPDIR.
cmake_minimum_required(VERSION 3.22)
set(scratch "${BUILD}/install-test")
set(records "${BUILD}/install-records")
set(manifest "${BUILD}/install_manifest.txt")

# The build's own record and manifest are kept in the folder saved, each
# as a copy or, where there is none, as NAME.none, and put back at the end;
# the test starts without them, with an empty record and its lock, as the
# configure makes them.
# A run that was stopped leaves that folder, to be put back at the next
# start: else the record of the user's own install would be lost.
set(saved "${BUILD}/install-test-saved")
set(kept_files install-records install_manifest.txt install_record.txt)
function(restore)
  foreach(kept IN LISTS kept_files)
    if(EXISTS "${saved}/${kept}")
      file(REMOVE_RECURSE "${BUILD}/${kept}")
      file(RENAME "${saved}/${kept}" "${BUILD}/${kept}")
    elseif(EXISTS "${saved}/${kept}.none")
      file(REMOVE_RECURSE "${BUILD}/${kept}" "${saved}/${kept}.none")
    endif()
  endforeach()
  file(REMOVE_RECURSE "${saved}")
endfunction()
if(EXISTS "${saved}")
  restore()
endif()
file(REMOVE_RECURSE "${saved}.new" "${scratch}")
file(MAKE_DIRECTORY "${saved}.new")
foreach(kept IN LISTS kept_files)
  if(EXISTS "${BUILD}/${kept}")
    file(COPY "${BUILD}/${kept}" DESTINATION "${saved}.new")
  else()
    file(TOUCH "${saved}.new/${kept}.none")
  endif()
endforeach()
file(RENAME "${saved}.new" "${saved}")
# An empty record, as a new build has.
function(clear_records)
  file(REMOVE_RECURSE "${records}")
  file(MAKE_DIRECTORY "${records}")
  file(TOUCH "${records}/lock")
endfunction()
clear_records()
file(REMOVE "${manifest}")
# The entry of the install at the prefix, with no DESTDIR, as the record names it.
function(entry_of prefix var)
  string(SHA256 key "\n${prefix}")
  string(SUBSTRING "${key}" 0 16 key)
  set(${var} "${records}/${key}.txt" PARENT_SCOPE)
endfunction()
# The text of every entry of the record.
function(record_text var)
  execute_process(COMMAND find "${records}" -name "*.txt" -exec cat {} +
                  OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY "${scratch}")
# The uninstall asks dpkg for real paths, which are those under it.
file(REAL_PATH "${scratch}" scratch)
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
list(LENGTH PROGRAMS programs)
math(EXPR files "2 * ${programs}")
math(EXPR all_but_one "${files} - 1")
# A built program, in bin/ or in a multi-config tree in bin/<config>/.
set(built "${BUILD}/bin/single-value")
if(NOT EXISTS "${built}")
  set(built "${BUILD}/bin/${CONFIG}/single-value")
endif()
get_filename_component(built_in "${built}" DIRECTORY)
set(tmpdir "$ENV{TMPDIR}")
# A folder where cpack installs, in the build directory.
set(cpack "${BUILD}/_CPack_Packages/install-test")

# The message is one argument, as a list of them would lose each ';'.
function(fail text)
  restore()
  message(FATAL_ERROR "${text}")
endfunction()

# Installs to the prefix, with the arguments after it, DESTDIR and IN the
# folder to run in, and AS a command to run it under. With FAILS it must
# fail, with the words given in its status or its error, which CMake
# breaks into lines; its error is left in the variable error.
function(install prefix)
  cmake_parse_arguments(PARSE_ARGV 1 "" "" "DESTDIR;IN;FAILS" "AS")
  if(NOT _IN)
    set(_IN "${scratch}")
  endif()
  set(ENV{DESTDIR} "${_DESTDIR}")
  execute_process(COMMAND ${_AS} ${CMAKE_COMMAND} --install "${BUILD}" --config "${CONFIG}" --prefix "${prefix}"
                          ${_UNPARSED_ARGUMENTS}
                  WORKING_DIRECTORY "${_IN}" OUTPUT_QUIET RESULT_VARIABLE failed ERROR_VARIABLE error)
  unset(ENV{DESTDIR})
  string(REGEX REPLACE "\n[\n ]*" " " flat "${failed}: ${error}")
  string(FIND "${flat}" "${_FAILS}" said)
  if(DEFINED _FAILS AND (NOT failed OR said EQUAL -1))
    fail("the install to ${prefix} exited ${failed}, not failing with \"${_FAILS}\": ${error}")
  elseif(failed AND NOT DEFINED _FAILS)
    fail("the install to ${prefix} failed: ${error}")
  endif()
  set(error "${error}" PARENT_SCOPE)
endfunction()

# The files and links under DIR, one a line, sorted; find(1) takes DIR as
# it is, where a glob would take its brackets and stars as patterns.
# Removes cpack's folder, and the build's _CPack_Packages where that is then empty.
function(remove_cpack)
  file(REMOVE_RECURSE "${cpack}")
  execute_process(COMMAND rmdir --ignore-fail-on-non-empty "${BUILD}/_CPack_Packages")
endfunction()

function(files_in dir var)
  execute_process(COMMAND find "${dir}" ! -type d COMMAND sort OUTPUT_VARIABLE found
                  COMMAND_ERROR_IS_FATAL ANY)
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

# A dpkg-query that answers as dpkg's does, but from the file dpkg-owned:
# each line "packages: path" (and "diversion by ..." alike) whose path a
# pattern asked for matches, as a shell pattern matches as dpkg's does, in
# the order of that file; or the file dpkg-broken, where that is there, as
# an error. It writes down how often it ran and each pattern asked.
set(dpkg "${scratch}/dpkg-query")
file(WRITE "${dpkg}" [=[#!/bin/sh
dir=${0%/*}
echo run >>"$dir/dpkg-runs"
shift
if [ -e "$dir/dpkg-broken" ]; then cat "$dir/dpkg-broken" >&2; exit 2; fi
touch "$dir/dpkg-owned"
status=0
for asked; do
  echo "$asked" >>"$dir/dpkg-asked"
  while IFS= read -r line; do
    case ${line#*: } in $asked) continue 2 ;; esac
  done <"$dir/dpkg-owned"
  echo "dpkg-query: no path found matching pattern $asked" >&2
  status=1
done
while IFS= read -r line; do
  for asked; do
    case ${line#*: } in $asked) echo "$line" ;; esac
  done
done <"$dir/dpkg-owned"
# Once, what dpkg-then does, between the uninstall's checks and its removals.
if [ -e "$dir/dpkg-then" ]; then sh "$dir/dpkg-then"; rm "$dir/dpkg-then"; fi
exit "$status"
]=])
execute_process(COMMAND chmod +x "${dpkg}" COMMAND_ERROR_IS_FATAL ANY)
set(ENV{DPKG_QUERY} "${dpkg}")
function(dpkg_owns)
  file(WRITE "${scratch}/dpkg-owned" "")
  foreach(line IN ITEMS ${ARGN})
    file(APPEND "${scratch}/dpkg-owned" "${line}\n")
  endforeach()
endfunction()

# Runs the uninstall with the arguments after STATUS, REMOVED and LEFT, and
# requires that exit status, that many files said removed and said to differ,
# kept or left, and no words of CMake's own but in its error's first line.
# Its lines are left in the variable said. It asks the dpkg-query above, or
# that which DPKG_QUERY names. TMPDIR names a folder that is not there, and
# must still not be there after, nor anything new in the build directory.
function(uninstall status removed left)
  cmake_parse_arguments(PARSE_ARGV 3 "" "" "DESTDIR;IN;DPKG_QUERY" "AS")
  if(NOT _IN)
    set(_IN "${scratch}")
  endif()
  if(_DPKG_QUERY)
    set(ENV{DPKG_QUERY} "${_DPKG_QUERY}")
  endif()
  file(REMOVE "${scratch}/dpkg-runs" "${scratch}/dpkg-asked")
  set(ignored -name install_manifest.txt -o -name install_record.txt)
  execute_process(COMMAND find "${BUILD}" -maxdepth 1 ! ( ${ignored} ) COMMAND sort OUTPUT_VARIABLE build_before)
  set(ENV{DESTDIR} "${_DESTDIR}")
  set(ENV{TMPDIR} "${scratch}/tmp")
  execute_process(COMMAND ${_AS} ${CMAKE_COMMAND} ${_UNPARSED_ARGUMENTS} -P "${BUILD}/uninstall.cmake"
                  WORKING_DIRECTORY "${_IN}" RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE out
                  TIMEOUT 60)
  unset(ENV{DESTDIR})
  set(ENV{DPKG_QUERY} "${dpkg}")
  set(ENV{TMPDIR} "${tmpdir}")
  execute_process(COMMAND find "${BUILD}" -maxdepth 1 ! ( ${ignored} ) COMMAND sort OUTPUT_VARIABLE build_after)
  if(EXISTS "${scratch}/tmp")
    fail("the uninstall made the folder that TMPDIR names, ${scratch}/tmp, and left it")
  endif()
  if(NOT build_after STREQUAL build_before)
    fail("the uninstall left files in the build directory:\n${build_after}")
  endif()
  string(REGEX REPLACE "(^|\n)-- " "\\1" out "${out}")
  string(REGEX MATCHALL "(^|\n)Removed: " removed_lines "${out}")
  string(REGEX MATCHALL "(^|\n)(Differs|Kept|Left|Refused), " left_lines "${out}")
  list(LENGTH removed_lines got_removed)
  list(LENGTH left_lines got_left)
  string(REGEX REPLACE "(^|\n)(Removed: |Differs, |Kept, |Left, |Refused, |Put back, |Uninstalled: |CMake Error at [^\n]*uninstall.cmake:[0-9]+ \\(message\\):|  |Run the uninstall with sudo)[^\n]*" "" other "${out}")
  string(STRIP "${other}" other)
  if(NOT got EQUAL status OR NOT got_removed EQUAL removed OR NOT got_left EQUAL left OR other)
    fail("the uninstall exited ${got}, expected ${status} with ${removed} removed and ${left} left:\n${out}")
  endif()
  set(said "${out}" PARENT_SCOPE)
endfunction()

function(expect_line line)
  string(FIND "\n${said}\n" "\n${line}\n" at)
  if(at EQUAL -1)
    fail("the uninstall did not say \"${line}\":\n${said}")
  endif()
endfunction()

# CMake's error, whose lines it breaks and indents, as one line.
function(expect_error text)
  string(REPLACE "\n  " " " flat "${said}")
  string(FIND "${flat}" "${text}" at)
  if(at EQUAL -1)
    fail("the uninstall did not say \"${text}\":\n${said}")
  endif()
endfunction()

function(expect_no_files dir)
  files_in("${dir}" there)
  if(there)
    fail("the uninstall left files behind:\n${there}")
  endif()
endfunction()

function(expect_files dir expected)
  files_in("${dir}" there)
  if(NOT there STREQUAL expected)
    fail("the uninstall removed files, though it was to remove none there:\n${there}")
  endif()
endfunction()

function(expect_manifest there)
  if(there AND NOT EXISTS "${manifest}")
    fail("the uninstall removed CMake's manifest, though it did not remove all it lists")
  elseif(NOT there AND EXISTS "${manifest}")
    fail("the uninstall left CMake's manifest, though it removed all it lists")
  endif()
endfunction()

# A plain install: every program and its page, with the version in its
# footer, and all of them removed again by its prefix, with CMake's
# manifest and the record, asking this machine's dpkg-query, if any.
set(prefix "${scratch}/prefix")
install("${prefix}")
foreach(program IN LISTS PROGRAMS)
  if(NOT EXISTS "${prefix}/bin/${program}")
    fail("${program} not installed")
  endif()
  file(STRINGS "${prefix}/share/man/man1/${program}.1" footer REGEX "^[.]Os ")
  if(NOT footer STREQUAL ".Os malibrojaci ${VERSION}")
    fail("the installed page of ${program} does not give version ${VERSION}: ${footer}")
  endif()
  # Byte for byte as written, but for the version.
  file(READ "${SOURCE}/${program}/${program}.1" expected)
  string(REPLACE "\n.Os malibrojaci\n" "\n.Os malibrojaci ${VERSION}\n" expected "${expected}")
  file(READ "${prefix}/share/man/man1/${program}.1" page)
  if(NOT page STREQUAL expected)
    fail("the installed page of ${program} is not ${program}/${program}.1 with version ${VERSION}")
  endif()
endforeach()
find_program(real_dpkg dpkg-query)
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${prefix} DPKG_QUERY "${real_dpkg}")
expect_no_files("${prefix}")
expect_manifest(FALSE)
record_text(left)
if(left)
  fail("the uninstall of the only install left its entry:\n${left}")
endif()

# Which install goes: with no prefix and no DESTDIR the last one recorded,
# and then the one before; with a DESTDIR alone the last under it; with a
# prefix the one there, under the DESTDIR given or none. An install made
# again at a place replaces its entry, and makes it the last; cpack's own
# installs, into its folder in the build directory or another (cpack -B),
# are not recorded. dpkg
# is asked once, for each file's real path. Where nothing is recorded at the
# place asked for, each place recorded is named, and nothing removed.
set(stage "${scratch}/stage")
install(/usr DESTDIR "${stage}")
install("${prefix}")
install("${scratch}/other" DESTDIR "${stage}")
install("${prefix}")
install(/usr DESTDIR "${stage}")
install(/usr DESTDIR "${cpack}")
install("${scratch}/packages/_CPack_Packages/install-test/usr")
remove_cpack()
files_in("${prefix}" in_prefix)
uninstall(0 0 0 -DCMAKE_INSTALL_PREFIX=/usr)
expect_line("Uninstalled: nothing to remove, as no install from this build is recorded with the prefix /usr; these are, the last one last:")
expect_line("  DESTDIR=${stage} -DCMAKE_INSTALL_PREFIX=${scratch}/other")
expect_line("  DESTDIR= -DCMAKE_INSTALL_PREFIX=${prefix}")
expect_line("  DESTDIR=${stage} -DCMAKE_INSTALL_PREFIX=/usr")
string(REGEX MATCHALL "\n  DESTDIR=" places "\n${said}")
list(LENGTH places places)
if(NOT places EQUAL 3)
  fail("the uninstall named ${places} recorded places, not 3:\n${said}")
endif()
uninstall(0 ${files} 0)
expect_line("Uninstalled: ${files} files removed, of the install at /usr under DESTDIR ${stage}")
expect_files("${prefix}" "${in_prefix}")
# Each run of dpkg-query writes a line to dpkg-runs, each path asked one to
# dpkg-asked.
foreach(log IN ITEMS runs asked)
  file(READ "${scratch}/dpkg-${log}" text)
  string(REGEX MATCHALL "\n" lines "${text}")
  list(LENGTH lines ${log})
endforeach()
if(NOT runs EQUAL 1 OR NOT asked EQUAL files)
  fail("the uninstall asked dpkg-query for ${asked} paths in ${runs} runs, not for ${files} in one")
endif()
# The manifest lists the last install, cpack's.
expect_manifest(TRUE)
uninstall(0 0 0 -DCMAKE_INSTALL_PREFIX=${prefix} DESTDIR "${stage}")
uninstall(0 ${files} 0 DESTDIR "${stage}")
expect_no_files("${stage}")
expect_files("${prefix}" "${in_prefix}")
uninstall(0 ${files} 0)
expect_no_files("${prefix}")
uninstall(0 0 0)
expect_line("Uninstalled: nothing to remove, as no install from this build is recorded")

# An install made before the record was kept: nothing is removed, and the
# files that CMake's manifest lists are named, as the configure that made
# the record's folder found that manifest there. The manifest that cpack's
# install leaves next is no such install's, and is not named.
install("${prefix}")
clear_records()
file(TOUCH "${records}/manifest-unrecorded")
uninstall(0 0 0)
foreach(program IN LISTS PROGRAMS)
  expect_line("  ${prefix}/bin/${program}")
  expect_line("  ${prefix}/share/man/man1/${program}.1")
endforeach()
expect_manifest(TRUE)
# An install refused writes nothing, and so leaves that manifest named.
dpkg_owns("some-package: ${scratch}/refused/bin/single-value")
install("${scratch}/refused" FAILS "Nothing installed, as dpkg has files")
dpkg_owns()
uninstall(0 0 0)
expect_line("  ${prefix}/bin/single-value")
install(/usr DESTDIR "${cpack}")
remove_cpack()
uninstall(0 0 0)
expect_line("Uninstalled: nothing to remove, as no install from this build is recorded")

# The record of 1.4.1, one file of every install, the oldest first, is
# taken over, in its order.
set(text "")
foreach(place IN ITEMS a b)
  install("${scratch}/${place}")
  record_text(entry)
  string(REGEX REPLACE "(^|\n)(sequence|state)=[^\n]*" "" entry "${entry}")
  string(APPEND text "${entry}")
  clear_records()
endforeach()
file(WRITE "${BUILD}/install_record.txt" "${text}")
foreach(place IN ITEMS b a)
  uninstall(0 ${files} 0)
  expect_line("Uninstalled: ${files} files removed, of the install at ${scratch}/${place}")
endforeach()
if(EXISTS "${BUILD}/install_record.txt")
  fail("the uninstall left the record of 1.4.1")
endif()

# A staged install, uninstalled from another directory, where nothing is
# recorded, and then from its own, where all goes; a relative prefix, which
# the install and the uninstall take in the current directory, and which
# the manifest lists whole.
file(MAKE_DIRECTORY "${scratch}/here")
file(WRITE "${scratch}/elsewhere/stage/usr/bin/bad-substrings" "not ours\n")
install(/usr DESTDIR stage IN "${scratch}/here")
uninstall(0 0 0 -DCMAKE_INSTALL_PREFIX=/usr DESTDIR stage IN "${scratch}/elsewhere")
expect_line("  DESTDIR=${scratch}/here/stage -DCMAKE_INSTALL_PREFIX=/usr")
expect_files("${scratch}/elsewhere" "${scratch}/elsewhere/stage/usr/bin/bad-substrings\n")
expect_manifest(TRUE)
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=/usr DESTDIR stage IN "${scratch}/here")
expect_no_files("${scratch}/here")
expect_manifest(FALSE)
install(relative IN "${scratch}/here")
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=relative IN "${scratch}/here")
expect_no_files("${scratch}/here")
expect_manifest(FALSE)

# Paths that a CMake list, a glob or a regular expression takes apart: a
# prefix that holds a ';', an unbalanced '[', or brackets, stars, a space
# and a '$', and a DESTDIR that holds a ';' before another absolute path,
# where a file of this build's bytes must stay. Each install is removed
# whole, with CMake's manifest.
set(odd_1 "${scratch}/semi;colon")
set(odd_2 "${scratch}/x[")
set(odd_3 "${scratch}/a b]*?\$x[1]")
foreach(i 1 2 3)
  install("${odd_${i}}")
  uninstall(0 ${files} 0 "-DCMAKE_INSTALL_PREFIX=${odd_${i}}")
  expect_no_files("${odd_${i}}")
  expect_manifest(FALSE)
endforeach()
# A path with a line feed, which the record cannot hold: that install
# writes nothing, and says so. dpkg takes a path with a wildcard as a
# pattern, where a '\' escapes each.
install("${odd_3}")
record_text(before)
install("${scratch}/line\nfeed" FAILS "Nothing installed, as the uninstall could not take these paths")
record_text(after)
if(NOT after STREQUAL before OR EXISTS "${scratch}/line\nfeed")
  fail("an install whose paths hold a line feed wrote files or a record:\n${after}")
endif()
# A build whose pages go to a folder of their own, outside the prefix, as
# an absolute CMAKE_INSTALL_MANDIR puts them: its install writes nothing,
# and names them. Configured only, as that install stops at its first step.
set(own_mandir "${scratch}/own-mandir")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${own_mandir}/build" -DBUILD_TESTING=OFF
                        "-DCMAKE_INSTALL_MANDIR=${own_mandir}/man"
                OUTPUT_QUIET ERROR_VARIABLE error RESULT_VARIABLE failed)
if(failed)
  fail("a build with an absolute CMAKE_INSTALL_MANDIR did not configure: ${error}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install "${own_mandir}/build" --config "${CONFIG}"
                        --prefix "${own_mandir}/prefix"
                WORKING_DIRECTORY "${scratch}" OUTPUT_QUIET RESULT_VARIABLE failed ERROR_VARIABLE error)
string(REGEX REPLACE "\n[\n ]*" " " flat "${error}")
string(FIND "${flat}" "Nothing installed, as the uninstall could not take these paths from the record: each must lie under the prefix ${own_mandir}/prefix, and hold no line feed: ${own_mandir}/man/man1/" named)
if(NOT failed OR named EQUAL -1 OR EXISTS "${own_mandir}/man" OR EXISTS "${own_mandir}/prefix")
  fail("an install of pages outside its prefix exited ${failed}, not naming them: ${error}")
endif()
file(REMOVE_RECURSE "${own_mandir}")
dpkg_owns("odd-package: ${odd_3}/bin/square-cuts")
uninstall(1 0 1)
expect_line("Kept, as dpkg has it of the package odd-package, which apt or dpkg removes: ${odd_3}/bin/square-cuts")
dpkg_owns()
uninstall(0 ${files} 0)
set(victim "${scratch}/victim/usr/bin/single-value")
file(MAKE_DIRECTORY "${scratch}/victim/usr/bin")
file(COPY_FILE "${built}" "${victim}")
install(/usr DESTDIR "${scratch}/a;${scratch}/victim")
uninstall(0 ${files} 0 DESTDIR "${scratch}/a;${scratch}/victim")
expect_no_files("${scratch}/a;")
if(NOT EXISTS "${victim}")
  fail("the uninstall removed ${victim}, which no install wrote")
endif()
# A build directory whose path holds brackets, a star and a question mark,
# as a glob takes them apart: the uninstall, copied into such a folder with
# the record of an install, finds that record and removes the install.
set(odd_build "${scratch}/build [1]*?")
file(MAKE_DIRECTORY "${odd_build}/install-records")
file(TOUCH "${odd_build}/install-records/lock")
file(COPY_FILE "${BUILD}/uninstall.cmake" "${odd_build}/uninstall.cmake")
install("${prefix}")
entry_of("${prefix}" entry)
get_filename_component(name "${entry}" NAME_WE)
file(RENAME "${entry}" "${odd_build}/install-records/${name}.txt")
execute_process(COMMAND ${CMAKE_COMMAND} -DCMAKE_INSTALL_PREFIX=${prefix} -P "${odd_build}/uninstall.cmake"
                WORKING_DIRECTORY "${scratch}" RESULT_VARIABLE got OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT got EQUAL 0 OR EXISTS "${odd_build}/install-records/${name}.txt")
  fail("the uninstall in ${odd_build} exited ${got}, or left its entry:\n${said}")
endif()
expect_no_files("${prefix}")
file(REMOVE_RECURSE "${odd_build}")

# Installed files changed since the install, as by hand: each is named,
# and nothing is removed, not even CMake's manifest. A stripped install,
# whose programs differ from the build's, is removed by its record, but
# for a file already gone, and the manifest with it.
set(differs "Differs, as it changed since the install")
install("${prefix}")
foreach(program IN LISTS PROGRAMS)
  file(APPEND "${prefix}/bin/${program}" "changed")
endforeach()
file(APPEND "${prefix}/share/man/man1/square-cuts.1" "changed\n")
files_in("${prefix}" installed)
math(EXPR changed "${programs} + 1")
uninstall(1 0 ${changed} -DCMAKE_INSTALL_PREFIX=${prefix})
foreach(program IN LISTS PROGRAMS)
  expect_line("${differs}: ${prefix}/bin/${program}")
endforeach()
expect_line("${differs}: ${prefix}/share/man/man1/square-cuts.1")
expect_files("${prefix}" "${installed}")
expect_manifest(TRUE)
install("${prefix}" --strip)
file(REMOVE "${prefix}/bin/bad-substrings")
uninstall(0 ${all_but_one} 0)
expect_no_files("${prefix}")
expect_manifest(FALSE)

# A link to the build and a directory are named, and nothing removed; once
# they are gone, the rest goes.
install("${prefix}")
file(REMOVE "${prefix}/bin/single-value")
file(CREATE_LINK "${built}" "${prefix}/bin/single-value" SYMBOLIC)
uninstall(1 0 1)
expect_line("Differs, as it is a link, which no install writes: ${prefix}/bin/single-value")
expect_manifest(TRUE)
file(REMOVE "${prefix}/bin/single-value")
file(MAKE_DIRECTORY "${prefix}/bin/single-value")
uninstall(1 0 1)
expect_line("Differs, as it is a directory, which no install writes: ${prefix}/bin/single-value")
file(REMOVE_RECURSE "${prefix}/bin/single-value")
uninstall(0 ${all_but_one} 0)
expect_no_files("${prefix}")
# An install whose files are all gone is taken off the record, saying so,
# and CMake's manifest of it goes.
install("${prefix}")
file(REMOVE_RECURSE "${prefix}")
uninstall(0 0 0)
expect_line("Uninstalled: nothing to remove, as none of the files of the install at ${prefix} is there")
expect_manifest(FALSE)
uninstall(0 0 0 -DCMAKE_INSTALL_PREFIX=${prefix})
expect_line("Uninstalled: nothing to remove, as no install from this build is recorded")

# A file that a package has, as dpkg says, is the package's: nothing is
# removed, and the packages are named, matched by path in the order dpkg
# gives them, where a diversion of a file is not a package's. dpkg that
# fails is named, and nothing removed.
install("${prefix}")
dpkg_owns("diversion by other-package from: ${prefix}/bin/single-value"
          "some-package, other-package:amd64: ${prefix}/bin/square-cuts"
          "some-package: ${prefix}/share/man/man1/bad-substrings.1")
uninstall(1 0 2)
set(kept "Kept, as dpkg has it of the package")
expect_line("${kept} some-package, other-package:amd64, which apt or dpkg removes: ${prefix}/bin/square-cuts")
expect_line("${kept} some-package, which apt or dpkg removes: ${prefix}/share/man/man1/bad-substrings.1")
dpkg_owns()
file(WRITE "${scratch}/dpkg-broken" "dpkg-query: error: the database is locked\n")
uninstall(1 0 0)
expect_error("Nothing removed, as ${dpkg}, asked which package has these files, failed (2): dpkg-query: error: the database is locked")
file(REMOVE "${scratch}/dpkg-broken")
expect_manifest(TRUE)

# The build's own programs, reached through a link to their folder, are
# kept: they hold the build's bytes, but they are the build. An install
# there writes nothing, naming them.
install("${scratch}/own")
file(REMOVE_RECURSE "${scratch}/own/bin")
file(CREATE_LINK "${built_in}" "${scratch}/own/bin" SYMBOLIC)
uninstall(1 0 ${programs})
expect_line("Kept, as it is the build's own file: ${scratch}/own/bin/single-value")
if(NOT EXISTS "${built}")
  fail("the uninstall removed the build's ${built}")
endif()
install("${scratch}/own" FAILS "Nothing installed, as these paths are the build's own files: give another prefix: ${scratch}/own/bin/single-value")

# Files the uninstall may not remove are left with the reason, and sudo
# suggested. Root may remove any file, so root runs it without the
# capabilities that let it. Where only the pages may not be removed, the
# programs are not either: each file is where it was, and nothing else is
# there.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as "")
if(uid STREQUAL "0")
  set(as setpriv --bounding-set=-dac_override,-dac_read_search,-fowner --)
endif()
install("${prefix}")
files_in("${prefix}" installed)
file(CHMOD "${prefix}/share/man/man1" PERMISSIONS OWNER_READ OWNER_EXECUTE)
uninstall(1 0 ${programs} -DCMAKE_INSTALL_PREFIX=${prefix} AS ${as})
file(CHMOD "${prefix}/share/man/man1" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
expect_line("Left, as it could not be removed (Permission denied): ${prefix}/share/man/man1/square-cuts.1")
expect_files("${prefix}" "${installed}")
expect_manifest(TRUE)
# Nor is a file it may not read, or one in a folder it may not search,
# taken for one that is not there.
# file(CHMOD) takes a file it may not read for none; chmod(1) does not.
execute_process(COMMAND chmod u-r "${prefix}/bin/square-cuts" COMMAND_ERROR_IS_FATAL ANY)
uninstall(1 0 1 -DCMAKE_INSTALL_PREFIX=${prefix} AS ${as})
execute_process(COMMAND chmod u+r "${prefix}/bin/square-cuts" COMMAND_ERROR_IS_FATAL ANY)
expect_line("Kept, as it cannot be read to compare it with what was installed: ${prefix}/bin/square-cuts")
execute_process(COMMAND chmod u-x "${prefix}/share/man" COMMAND_ERROR_IS_FATAL ANY)
uninstall(1 0 ${programs} -DCMAKE_INSTALL_PREFIX=${prefix} AS ${as})
execute_process(COMMAND chmod u+x "${prefix}/share/man" COMMAND_ERROR_IS_FATAL ANY)
expect_line("Kept, as ${prefix}/share/man cannot be searched for it: ${prefix}/share/man/man1/square-cuts.1")
expect_files("${prefix}" "${installed}")
# file(CHMOD_RECURSE) would take the path as a glob: chmod(1) takes it as it is.
execute_process(COMMAND chmod -R a-w "${prefix}" COMMAND_ERROR_IS_FATAL ANY)
uninstall(1 0 ${files} -DCMAKE_INSTALL_PREFIX=${prefix} AS ${as})
execute_process(COMMAND chmod -R u+w "${prefix}" COMMAND_ERROR_IS_FATAL ANY)
expect_line("Left, as it could not be removed (Permission denied): ${prefix}/bin/square-cuts")
expect_line("Run the uninstall with sudo where the install needed it.")
expect_manifest(TRUE)
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${prefix})

# An install at a place within another recorded one is no part of it: the
# uninstall of the outer place leaves the inner one's files. The record
# holds the inner one alone, as its first entry.
clear_records()
install("${scratch}/nest/inner")
install("${scratch}/nest")
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${scratch}/nest)
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${scratch}/nest/inner)
expect_no_files("${scratch}/nest")

# A prefix whose ".." follows a link leads the install elsewhere than the
# path the record would name: it writes nothing, and says so.
file(MAKE_DIRECTORY "${scratch}/phys/sub")
file(CREATE_LINK "${scratch}/phys/sub" "${scratch}/lnk" SYMBOLIC)
install("${scratch}/lnk/../q" FAILS "Nothing installed, as these paths hold a \"..\" after a link")
if(EXISTS "${scratch}/phys/q" OR EXISTS "${scratch}/q")
  fail("an install whose prefix holds a \"..\" after a link wrote files")
endif()
file(REMOVE "${scratch}/lnk")
# So does one whose prefix holds a backslash, which CMake takes for a slash.
install("${scratch}/back\\slash" FAILS "hold a \"..\" after a link, or a backslash")
if(EXISTS "${scratch}/back")
  fail("an install whose prefix holds a backslash wrote files")
endif()

# An uninstall with an argument after -P, which cmake -P does not read, or
# a -D of another name, as a misspelt one, removes nothing, and names it.
install("${prefix}")
files_in("${prefix}" in_prefix)
uninstall(1 0 0 -DCMAKE_INSTALL_PREFX=${prefix})
expect_error("Nothing removed, as the uninstall takes only -DCMAKE_INSTALL_PREFIX=..., before -P, and reads none of these: -DCMAKE_INSTALL_PREFX=${prefix}")
execute_process(COMMAND ${CMAKE_COMMAND} -P "${BUILD}/uninstall.cmake" "-DCMAKE_INSTALL_PREFIX=${scratch}/x"
                RESULT_VARIABLE got OUTPUT_QUIET ERROR_VARIABLE said)
string(REGEX REPLACE "\n[\n ]*" " " said "${said}")
string(FIND "${said}" "reads none of these: -DCMAKE_INSTALL_PREFIX=${scratch}/x" at)
if(NOT got EQUAL 1 OR at EQUAL -1)
  fail("an uninstall with an argument after -P exited ${got}: ${said}")
endif()
expect_files("${prefix}" "${in_prefix}")
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${prefix})

# The places named where nothing is recorded at the place asked for are
# in the order installed, the last one last, whatever the order of their
# entries' files: the place installed first here has the one that sorts last.
set(first "${scratch}/one")
set(second "${scratch}/two")
entry_of("${first}" first_entry)
entry_of("${second}" second_entry)
if(first_entry STRLESS second_entry)
  set(first "${scratch}/two")
  set(second "${scratch}/one")
endif()
install("${first}")
install("${second}")
uninstall(0 0 0 -DCMAKE_INSTALL_PREFIX=${scratch}/neither)
string(FIND "${said}" "  DESTDIR= -DCMAKE_INSTALL_PREFIX=${first}\n" at_first)
string(FIND "${said}" "  DESTDIR= -DCMAKE_INSTALL_PREFIX=${second}\n" at_second)
if(at_first EQUAL -1 OR NOT at_first LESS at_second)
  fail("the uninstall did not name ${first}, then ${second}, in the order installed:\n${said}")
endif()
uninstall(0 ${files} 0)
uninstall(0 ${files} 0)
expect_no_files("${first}")
expect_no_files("${second}")

# An install by another user, as by root after sudo, leaves CMake's
# manifest and its entry, which this user may not write: an install then
# is recorded all the same, and each is removed by the one who made it.
# Where this user may not write the record, an install writes nothing.
# Root gives those files to nobody, as CMake would make its own writable
# again; another user takes their write permission. That install is made
# under a umask that keeps all from others, as sudo may have it.
install("${prefix}" AS sh -c "umask 077 && exec \"$@\"" sh)
set(give chmod a-w)
if(uid STREQUAL "0")
  set(give chown 65534)
endif()
execute_process(COMMAND find "${records}" "${manifest}" -type f ! -name lock -exec ${give} {} +
                COMMAND_ERROR_IS_FATAL ANY)
set(user "${scratch}/user")
install("${user}" AS ${as})
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${user} AS ${as})
expect_no_files("${user}")
file(TOUCH "${manifest}")
execute_process(COMMAND ${give} "${manifest}" COMMAND_ERROR_IS_FATAL ANY)
install(/usr DESTDIR "${cpack}" AS ${as})
remove_cpack()
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${prefix})
execute_process(COMMAND chmod a-w "${records}" COMMAND_ERROR_IS_FATAL ANY)
install("${user}" AS ${as} FAILS "Nothing installed, as this user may not write the record of this build's installs")
execute_process(COMMAND chmod u+w "${records}" COMMAND_ERROR_IS_FATAL ANY)
expect_no_files("${user}")
# Nor where this user may neither write nor remove CMake's manifest, here
# a folder in its place.
file(REMOVE "${manifest}")
file(MAKE_DIRECTORY "${manifest}")
execute_process(COMMAND chmod a-w "${manifest}" COMMAND_ERROR_IS_FATAL ANY)
install("${user}" AS ${as} FAILS "Nothing installed, as this user may not write CMake's manifest ${manifest}")
file(REMOVE_RECURSE "${manifest}")
expect_no_files("${user}")
# Nor where the lock that the configure makes is not there.
file(REMOVE "${records}/lock")
install("${user}" FAILS "Nothing installed, as ${records}/lock, which the configure makes, is not there: configure this build directory again")
file(TOUCH "${records}/lock")
expect_no_files("${user}")
# An install where this user may not write, as without sudo, writes
# nothing, records nothing, and says so.
file(MAKE_DIRECTORY "${prefix}/share/man/man1")
execute_process(COMMAND chmod a-w "${prefix}/share/man/man1" COMMAND_ERROR_IS_FATAL ANY)
install("${prefix}" AS ${as} FAILS "Nothing installed, as this user may not write these paths: run it with sudo, or give a prefix this user may write to: ${prefix}/share/man/man1/single-value.1")
execute_process(COMMAND chmod u+w "${prefix}/share/man/man1" COMMAND_ERROR_IS_FATAL ANY)
expect_no_files("${prefix}")
if(EXISTS "${entry}")
  fail("an install that could not write was recorded")
endif()

# An install that did not finish, here stopped by a limit on a file's size
# as it copies the first program, stays recorded, marked so: the
# uninstall removes nothing, at that place or the one before, and names
# it. Once installed there again, each goes.
set(other "${scratch}/other")
install("${other}")
files_in("${other}" in_other)
set(ENV{DPKG_QUERY} /bin/false)
install("${prefix}" AS sh -c "ulimit -f 8 && exec \"$@\"" sh FAILS SIGXFSZ)
set(ENV{DPKG_QUERY} "${dpkg}")
files_in("${prefix}" in_prefix)
uninstall(1 0 0)
expect_error("Nothing removed, as the install at ${prefix} did not finish: install there again, as before, then run the uninstall again; or, to leave its files there and forget it, remove ${entry}")
expect_files("${prefix}" "${in_prefix}")
expect_files("${other}" "${in_other}")
install("${prefix}")
uninstall(0 ${files} 0)
expect_no_files("${prefix}")
uninstall(0 ${files} 0)
expect_no_files("${other}")

# An install again at a place whose earlier install wrote other files, as
# one with other folders does: the entry keeps those, and the uninstall
# removes them too.
install("${prefix}")
file(RENAME "${prefix}/bin" "${prefix}/libexec")
file(READ "${entry}" text)
string(REPLACE "${prefix}/bin/" "${prefix}/libexec/" text "${text}")
file(WRITE "${entry}" "${text}")
install("${prefix}")
math(EXPR both "${files} + ${programs}")
uninstall(0 ${both} 0)
expect_no_files("${prefix}")

# A line of the record that no install at its place writes is named, and
# nothing is removed: a path outside the prefix, one that climbs out of it
# or is relative, one not named as a program or page, a short hash, and
# another line. Each holds the hash of the file it names.
file(WRITE "${scratch}/v.txt" "a file of the user's\n")
file(WRITE "${prefix}/bin/other" "a file of the user's\n")
file(SHA256 "${scratch}/v.txt" v_sha)
set(bad_lines "${v_sha}  ${scratch}/v.txt" "${v_sha}  ${prefix}/bin/../../v.txt" "${v_sha}  v.txt"
              "${v_sha}  ${prefix}/bin/other" "0123abcd  ${prefix}/bin/single-value" "not a line of the record"
              "${v_sha}  ${prefix}/bin/../../bin/single-value" "${v_sha}  ${scratch}/bin/single-value")
install("${prefix}")
files_in("${prefix}" in_prefix)
file(READ "${entry}" text)
foreach(line IN LISTS bad_lines)
  file(APPEND "${entry}" "${line}\n")
endforeach()
list(LENGTH bad_lines bad)
uninstall(1 0 ${bad})
foreach(line IN LISTS bad_lines)
  expect_line("Refused, as no install at ${prefix} writes it: ${line}")
endforeach()
expect_files("${prefix}" "${in_prefix}")
if(NOT EXISTS "${scratch}/v.txt")
  fail("the uninstall removed a file that a line of its record named, outside the prefix")
endif()
file(WRITE "${entry}" "${text}")
file(REMOVE "${prefix}/bin/other")
# Nor is an entry whose prefix is not absolute, which no install records,
# though its DESTDIR and prefix, joined, name the place of those files.
string(REPLACE "DESTDIR=\nprefix=${prefix}\n" "DESTDIR=${scratch}/pre\nprefix=fix\n" glued "${text}")
file(WRITE "${entry}" "${glued}")
files_in("${prefix}" in_prefix)
uninstall(1 0 1)
expect_line("Refused, as no install at fix under DESTDIR ${scratch}/pre writes it: DESTDIR=${scratch}/pre prefix=fix")
expect_files("${prefix}" "${in_prefix}")
file(WRITE "${entry}" "${text}")

# A named pipe in a file's place is not opened, as that would wait for a
# writer, but refused.
file(REMOVE "${prefix}/bin/square-cuts")
execute_process(COMMAND mkfifo "${prefix}/bin/square-cuts" COMMAND_ERROR_IS_FATAL ANY)
uninstall(1 0 1)
expect_line("Differs, as it is not a regular file, which no install writes: ${prefix}/bin/square-cuts")
file(REMOVE "${prefix}/bin/square-cuts")

# A folder swapped for a link between the checks and the removals, as
# dpkg is asked, leads to files of the same bytes elsewhere: those are put
# back, and nothing is removed.
install("${prefix}")
file(WRITE "${scratch}/dpkg-then"
     "cd \"\${0%/*}\" && mv prefix/bin bin.moved && cp -R bin.moved linked && ln -s ../linked prefix/bin\n")
uninstall(1 0 ${programs})
foreach(program IN LISTS PROGRAMS)
  expect_line("Left, as it changed while the uninstall ran: ${prefix}/bin/${program}")
  foreach(dir IN ITEMS bin.moved linked)
    if(NOT EXISTS "${scratch}/${dir}/${program}")
      fail("the uninstall removed ${scratch}/${dir}/${program}, which a link swapped in led to")
    endif()
  endforeach()
endforeach()
file(REMOVE "${prefix}/bin")
file(REMOVE_RECURSE "${scratch}/linked")
file(RENAME "${scratch}/bin.moved" "${prefix}/bin")
uninstall(0 ${files} 0)
expect_no_files("${prefix}")
# So are a file whose bytes change then, and one that a named pipe takes
# the place of, which is not opened.
install("${prefix}")
file(WRITE "${scratch}/dpkg-then" "cd \"\${0%/*}/prefix/bin\" && echo changed >>single-value && rm square-cuts && mkfifo square-cuts\n")
uninstall(1 0 2)
foreach(program IN ITEMS single-value square-cuts)
  expect_line("Left, as it changed while the uninstall ran: ${prefix}/bin/${program}")
endforeach()
files_in("${prefix}" there)
string(REGEX MATCHALL "\n" there "${there}")
list(LENGTH there there)
if(NOT there EQUAL files)
  fail("the uninstall removed files, though one changed while it ran")
endif()
file(REMOVE_RECURSE "${prefix}")
uninstall(0 0 0)

# An install over a package's file writes nothing, and names the file and
# the package, asking dpkg once.
file(WRITE "${prefix}/bin/square-cuts" "the package's\n")
files_in("${prefix}" in_prefix)
dpkg_owns("malibrojaci: ${prefix}/bin/square-cuts")
file(REMOVE "${scratch}/dpkg-runs")
# The dpkg-query found first on PATH, as where nothing names one.
string(FIND "${scratch}" ":" colon)
if(NOT colon EQUAL -1)
  fail("the scratch folder ${scratch} holds a ':', which PATH cannot")
endif()
set(path "$ENV{PATH}")
set(ENV{PATH} "${scratch}:${path}")
unset(ENV{DPKG_QUERY})
install("${prefix}" FAILS "Nothing installed, as dpkg has files it would write of a package, which apt or dpkg installs and removes: ${prefix}/bin/square-cuts, of the package malibrojaci")
set(ENV{PATH} "${path}")
set(ENV{DPKG_QUERY} "${dpkg}")
dpkg_owns()
file(STRINGS "${scratch}/dpkg-runs" runs)
file(READ "${prefix}/bin/square-cuts" text)
list(LENGTH runs runs)
if(NOT runs EQUAL 1 OR NOT text STREQUAL "the package's\n")
  fail("an install over a package's file asked dpkg ${runs} times, and left it as: ${text}")
endif()
expect_files("${prefix}" "${in_prefix}")
if(EXISTS "${entry}")
  fail("an install refused was recorded")
endif()
file(REMOVE_RECURSE "${prefix}")

# A record cut short, as where a file's size is limited, loses no other
# entry: an uninstall under that limit, and an install, which writes
# nothing where it cannot record itself.
set(limited sh -c "ulimit -f 1 && exec \"$@\"" sh)
foreach(place IN ITEMS a b c)
  install("${scratch}/${place}")
endforeach()
# dpkg-query here writes down what it is asked, which the limit would stop.
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${scratch}/a AS ${limited} DPKG_QUERY /bin/false)
set(ENV{DPKG_QUERY} /bin/false)
install("${scratch}/d" AS sh -c "ulimit -f 0 && exec \"$@\"" sh FAILS SIGXFSZ)
set(ENV{DPKG_QUERY} "${dpkg}")
if(EXISTS "${scratch}/d")
  fail("an install that could not record itself wrote files")
endif()
foreach(place IN ITEMS b c)
  uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${scratch}/${place})
  expect_no_files("${scratch}/${place}")
endforeach()
# Nor an install again at a place, cut short as it writes its entry anew:
# the entry is as it was, and the uninstall removes that place's files.
# dpkg-query here is true(1), which writes nothing under that limit.
install("${prefix}")
set(ENV{DPKG_QUERY} true)
install("${prefix}" AS ${limited} FAILS SIGXFSZ)
set(ENV{DPKG_QUERY} "${dpkg}")
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${prefix})
expect_no_files("${prefix}")

# Three installs at once, the first held up by strace as it writes its
# entry, are each recorded. strace kills an uninstall once it has renamed
# every file aside, and then at its second rename: run again, it puts back
# each file it finds so and removes it, and leaves none aside.
find_program(STRACE strace)
if(STRACE)
  set(held "${STRACE}" -f -qq -o /dev/null -e "inject=?rename,?renameat,?renameat2:delay_enter=500000:when=1")
else()
  set(held "")
  string(APPEND left_out "left out: install: an install held up as it writes its entry: strace not found\n")
endif()
# execute_process runs its commands at once, each here with its output
# to /dev/null.
set(quiet sh -c "exec \"$@\" >/dev/null 2>&1" sh)
set(at_once "")
foreach(place IN ITEMS a b c)
  list(APPEND at_once COMMAND ${quiet} ${held} ${CMAKE_COMMAND} --install "${BUILD}" --config "${CONFIG}"
                      --prefix "${scratch}/${place}")
  set(held "")
endforeach()
execute_process(${at_once} RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0;0")
  fail("three installs at once exited ${statuses}")
endif()
foreach(place IN ITEMS a b c)
  uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${scratch}/${place})
  expect_no_files("${scratch}/${place}")
endforeach()

# Where a file's name aside is taken, by other bytes, by a copy of the
# file that is still in its place, or by a named pipe, which is not opened,
# nothing is put back or removed, and each is named.
install("${prefix}")
file(REMOVE "${prefix}/bin/single-value" "${prefix}/bin/square-cuts")
file(WRITE "${prefix}/bin/single-value.uninstall" "a file of the user's\n")
file(COPY_FILE "${prefix}/bin/bad-substrings" "${prefix}/bin/bad-substrings.uninstall")
execute_process(COMMAND mkfifo "${prefix}/bin/square-cuts.uninstall" COMMAND_ERROR_IS_FATAL ANY)
files_in("${prefix}" in_prefix)
uninstall(1 0 3)
foreach(program IN ITEMS single-value square-cuts)
  expect_line("Kept, as ${prefix}/bin/${program}.uninstall is in the way, which this install did not write: ${prefix}/bin/${program}")
endforeach()
expect_line("Kept, as a stopped uninstall left a copy of it, ${prefix}/bin/bad-substrings.uninstall, which is in the way: remove that copy: ${prefix}/bin/bad-substrings")
expect_files("${prefix}" "${in_prefix}")
file(REMOVE_RECURSE "${prefix}")
uninstall(0 0 0)

# Runs the uninstall under strace, killed at the Nth of the calls given,
# and requires that many files left renamed aside.
function(killed_uninstall calls n aside)
  execute_process(COMMAND "${STRACE}" -f -qq -o /dev/null -e "inject=${calls}:signal=KILL:when=${n}"
                          ${CMAKE_COMMAND} -P "${BUILD}/uninstall.cmake"
                  WORKING_DIRECTORY "${scratch}" RESULT_VARIABLE got OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
  execute_process(COMMAND find "${prefix}" -name "*.uninstall" OUTPUT_VARIABLE found)
  string(REGEX MATCHALL "\n" found "${found}")
  list(LENGTH found found)
  if(got EQUAL 0 OR NOT found EQUAL aside)
    fail("the uninstall killed at call ${n} of ${calls} exited ${got}, leaving ${found} files aside, not ${aside}")
  endif()
endfunction()
if(STRACE)
  install("${prefix}")
  killed_uninstall("?unlink,?unlinkat" 1 ${files})
  uninstall(0 ${files} 0)
  foreach(program IN LISTS PROGRAMS)
    expect_line("Put back, as a stopped uninstall left it renamed aside: ${prefix}/bin/${program}")
  endforeach()
  expect_no_files("${prefix}")
  install("${prefix}")
  killed_uninstall("?rename,?renameat,?renameat2" 2 1)
  uninstall(0 ${files} 0)
  expect_no_files("${prefix}")
  # A file renamed aside that then cannot be removed, as strace makes it
  # fail, is put back and named; the entry stays, for the uninstall run
  # again to remove it.
  install("${prefix}")
  uninstall(1 ${all_but_one} 1 AS "${STRACE}" -qq -o /dev/null -e "inject=?unlink,?unlinkat:error=EPERM:when=1")
  expect_line("Left, as it could not be removed: ${prefix}/bin/single-value")
  expect_error("Uninstall incomplete: ${all_but_one} files removed, 1 left")
  uninstall(0 1 0)
  expect_no_files("${prefix}")
  # An uninstall begun while an install is between its first and last
  # steps, held up by strace as it sets its first file's times, waits for
  # that install to end, and then removes it whole. It begins once the
  # install's entry is there.
  if(EXISTS "${entry}")
    fail("an entry at ${prefix} is left before an uninstall meets an install")
  endif()
  execute_process(COMMAND ${quiet} "${STRACE}" -qq -o /dev/null -e "inject=utimensat:delay_enter=500000:when=1"
                          ${CMAKE_COMMAND} --install "${BUILD}" --config "${CONFIG}" --prefix "${prefix}"
                  COMMAND sh -c "i=0; while [ ! -e \"$1\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done; shift; exec \"$@\""
                          sh "${entry}" ${CMAKE_COMMAND} -DCMAKE_INSTALL_PREFIX=${prefix} -P "${BUILD}/uninstall.cmake"
                  WORKING_DIRECTORY "${scratch}" RESULTS_VARIABLE statuses OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT statuses STREQUAL "0;0")
    fail("an install and an uninstall at once exited ${statuses}:\n${said}")
  endif()
  expect_line("-- Uninstalled: ${files} files removed, of the install at ${prefix}")
  expect_no_files("${prefix}")
else()
  string(APPEND left_out "left out: install: an uninstall killed midway: strace not found\n")
endif()

restore()
file(REMOVE_RECURSE "${scratch}")
if(left_out)
  message("${left_out}skipped: each row but those named above passed")
endif()
