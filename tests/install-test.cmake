# SPDX-License-Identifier: MIT
# cmake -DBUILD=... -DSOURCE=... -DCONFIG=... -DPROGRAMS=a,b,... -DVERSION=... -P install-test.cmake
#
# Installs from the build directory BUILD into scratch prefixes, checks that
# each installed page is the one in the tree SOURCE but for its version, and
# requires the uninstall to remove all of a plain, a staged and a stripped
# install, also at paths that hold ';' or brackets; to remove nothing where a file there is not the build's
# (another file, a changed one, a link, a directory) or is the build's own,
# naming each such file with the reason; where nothing is there, to name the
# paths it looked at and keep CMake's manifest; and where it may not remove
# a file, to give the reason and a hint of sudo, and remove none. It leaves
# nothing behind, not even a missing TMPDIR.
cmake_minimum_required(VERSION 3.22)
set(scratch "${BUILD}/install-test")
file(REMOVE_RECURSE "${scratch}")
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

# The message is one argument, as a list of them would lose each ';'.
function(fail text)
  message(FATAL_ERROR "${text}")
endfunction()

# Installs into an empty prefix: cmake --install leaves a file whose time is
# within a second of the build's, as one changed just after a build is.
function(install prefix)
  file(REMOVE_RECURSE "${prefix}")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --config "${CONFIG}" --prefix "${prefix}" ${ARGN}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The files and links under DIR, one a line, sorted; find(1) takes DIR as
# it is, where a glob would take its brackets and stars as patterns.
function(files_in dir var)
  execute_process(COMMAND find "${dir}" ! -type d COMMAND sort OUTPUT_VARIABLE found
                  COMMAND_ERROR_IS_FATAL ANY)
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

# Runs the uninstall with the arguments after STATUS, REMOVED and LEFT, and
# requires that exit status, that many files said removed and said to differ,
# kept or left, and no words of CMake's own but in its error's first line.
# Its lines are left in the variable said. TMPDIR names a folder that is not
# there, and must still not be there after, nor anything new in the build
# directory.
function(uninstall status removed left)
  cmake_parse_arguments(PARSE_ARGV 3 "" "" "DESTDIR;IN" "AS")
  if(NOT _IN)
    set(_IN "${scratch}")
  endif()
  execute_process(COMMAND find "${BUILD}" -maxdepth 1 ! -name install_manifest.txt COMMAND sort
                  OUTPUT_VARIABLE build_before)
  execute_process(COMMAND ${_AS} ${CMAKE_COMMAND} -E env "DESTDIR=${_DESTDIR}" "TMPDIR=${scratch}/tmp"
                          ${CMAKE_COMMAND} ${_UNPARSED_ARGUMENTS} -P "${BUILD}/uninstall.cmake"
                  WORKING_DIRECTORY "${_IN}" RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE out)
  execute_process(COMMAND find "${BUILD}" -maxdepth 1 ! -name install_manifest.txt COMMAND sort
                  OUTPUT_VARIABLE build_after)
  if(EXISTS "${scratch}/tmp")
    fail("the uninstall made the folder that TMPDIR names, ${scratch}/tmp, and left it")
  endif()
  if(NOT build_after STREQUAL build_before)
    fail("the uninstall left files in the build directory:\n${build_after}")
  endif()
  string(REGEX REPLACE "(^|\n)-- " "\\1" out "${out}")
  string(REGEX MATCHALL "(^|\n)Removed: " removed_lines "${out}")
  string(REGEX MATCHALL "(^|\n)(Differs|Kept|Left), " left_lines "${out}")
  list(LENGTH removed_lines got_removed)
  list(LENGTH left_lines got_left)
  string(REGEX REPLACE "(^|\n)(Removed: |Differs, |Kept, |Left, |Uninstalled: |CMake Error at [^\n]*uninstall.cmake:[0-9]+ \\(message\\):|  |Run the uninstall with sudo|The last install from this build)[^\n]*" "" other "${out}")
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

function(expect_no_files dir)
  files_in("${dir}" there)
  if(there)
    fail("the uninstall left files behind:\n${there}")
  endif()
endfunction()

# A plain install: every program and its page, with the version in its
# footer, and all of them removed again, with CMake's manifest.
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
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=${prefix})
expect_no_files("${prefix}")
function(expect_no_manifest)
  if(EXISTS "${BUILD}/install_manifest.txt")
    fail("the uninstall left CMake's manifest")
  endif()
endfunction()
expect_no_manifest()

function(expect_manifest)
  if(NOT EXISTS "${BUILD}/install_manifest.txt")
    fail("the uninstall removed CMake's manifest, though it removed nothing")
  endif()
endfunction()

# A staged install, uninstalled from another directory, where a file of
# other bytes is named and nothing removed, and then from its own, where
# all goes.
set(differs "Differs, as it is not this build's (built or changed since the install?)")
file(MAKE_DIRECTORY "${scratch}/work")
file(WRITE "${scratch}/elsewhere/stage/usr/bin/bad-substrings" "not ours\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=stage ${CMAKE_COMMAND} --install "${BUILD}"
                        --config "${CONFIG}" --prefix /usr
                WORKING_DIRECTORY "${scratch}/work" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
uninstall(1 0 1 -DCMAKE_INSTALL_PREFIX=/usr DESTDIR stage IN "${scratch}/elsewhere")
expect_line("${differs}: ${scratch}/elsewhere/stage/usr/bin/bad-substrings")
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=/usr DESTDIR stage IN "${scratch}/work")
expect_no_files("${scratch}/work")
expect_no_manifest()

# A relative prefix, which the install and the uninstall take in the
# current directory, and which the manifest lists whole.
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --config "${CONFIG}" --prefix relative
                WORKING_DIRECTORY "${scratch}/work" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=relative IN "${scratch}/work")
expect_no_files("${scratch}/work")
expect_no_manifest()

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
  expect_no_manifest()
endforeach()
set(victim "${scratch}/victim/usr/bin/single-value")
file(MAKE_DIRECTORY "${scratch}/victim/usr/bin")
file(COPY_FILE "${built}" "${victim}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${scratch}/a;${scratch}/victim" ${CMAKE_COMMAND}
                        --install "${BUILD}" --config "${CONFIG}" --prefix /usr
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
uninstall(0 ${files} 0 -DCMAKE_INSTALL_PREFIX=/usr DESTDIR "${scratch}/a;${scratch}/victim")
expect_no_files("${scratch}/a;")
if(NOT EXISTS "${victim}")
  fail("the uninstall removed ${victim}, which no install wrote")
endif()

# Installed programs that differ from the build's, as after the build is
# built again, and an installed page changed since: each is named, and
# nothing is removed, not even CMake's manifest.
install("${prefix}")
foreach(program IN LISTS PROGRAMS)
  file(APPEND "${prefix}/bin/${program}" "built again")
endforeach()
uninstall(1 0 ${programs} -DCMAKE_INSTALL_PREFIX=${prefix})
foreach(program IN LISTS PROGRAMS)
  expect_line("${differs}: ${prefix}/bin/${program}")
  if(NOT EXISTS "${prefix}/share/man/man1/${program}.1")
    fail("the uninstall removed the page of ${program}, though it removed nothing")
  endif()
endforeach()
expect_manifest()
install("${prefix}")
file(APPEND "${prefix}/share/man/man1/square-cuts.1" "changed\n")
uninstall(1 0 1 -DCMAKE_INSTALL_PREFIX=${prefix})
expect_line("${differs}: ${prefix}/share/man/man1/square-cuts.1")

# A link to the build and a directory are named, and nothing removed; once
# they are gone, a stripped install is removed, and where nothing is there,
# the paths looked at are named.
install("${prefix}" --strip)
file(REMOVE "${prefix}/bin/single-value")
file(CREATE_LINK "${built}" "${prefix}/bin/single-value" SYMBOLIC)
uninstall(1 0 1 -DCMAKE_INSTALL_PREFIX=${prefix})
expect_line("Differs, as it is a link, which no install writes: ${prefix}/bin/single-value")
expect_manifest()
file(REMOVE "${prefix}/bin/single-value")
file(MAKE_DIRECTORY "${prefix}/bin/single-value")
uninstall(1 0 1 -DCMAKE_INSTALL_PREFIX=${prefix})
expect_line("Differs, as it is a directory, which no install writes: ${prefix}/bin/single-value")
file(REMOVE_RECURSE "${prefix}/bin/single-value")
uninstall(0 ${all_but_one} 0 -DCMAKE_INSTALL_PREFIX=${prefix})
expect_no_files("${prefix}")
uninstall(0 0 0 -DCMAKE_INSTALL_PREFIX=${prefix})
string(REGEX MATCHALL "\n  /" named "\n${said}")
list(LENGTH named named)
if(NOT named EQUAL files)
  fail("the uninstall named ${named} paths, not ${files}:\n${said}")
endif()
foreach(program IN LISTS PROGRAMS)
  expect_line("  ${prefix}/bin/${program}")
  expect_line("  ${prefix}/share/man/man1/${program}.1")
endforeach()

# A prefix where nothing is installed, as a typo gives: nothing is removed,
# and CMake's manifest of the install is kept.
install("${prefix}")
uninstall(0 0 0 "-DCMAKE_INSTALL_PREFIX=${prefix}-typo")
expect_manifest()
set(last "The last install from this build, as ${BUILD}/install_manifest.txt lists it, wrote")
expect_line("${last} ${prefix}/bin/single-value")

# A file that a package has, as dpkg says, is the package's: nothing is
# removed, and the package is named. This dpkg-query has square-cuts alone.
file(WRITE "${scratch}/dpkg-query" [=[#!/bin/sh
case $2 in
*/bin/square-cuts) echo "some-package: $2" ;;
*) echo "dpkg-query: no path found matching pattern $2" >&2; exit 1 ;;
esac
]=])
execute_process(COMMAND chmod +x "${scratch}/dpkg-query" COMMAND_ERROR_IS_FATAL ANY)
uninstall(1 0 1 "-DCMAKE_INSTALL_PREFIX=${prefix}" "-DDPKG_QUERY=${scratch}/dpkg-query")
set(kept "Kept, as dpkg has it of the package some-package, which apt or dpkg removes")
expect_line("${kept}: ${prefix}/bin/square-cuts")
expect_manifest()

# The build's own programs, reached through a link to their folder, are
# kept: they hold the build's bytes, but they are the build.
file(MAKE_DIRECTORY "${scratch}/own")
file(CREATE_LINK "${built_in}" "${scratch}/own/bin" SYMBOLIC)
uninstall(1 0 ${programs} "-DCMAKE_INSTALL_PREFIX=${scratch}/own")
expect_line("Kept, as it is the build's own file: ${scratch}/own/bin/single-value")
if(NOT EXISTS "${built}")
  fail("the uninstall removed the build's ${built}")
endif()

# Files the uninstall may not remove are left with the reason, and sudo
# suggested. Root may remove any file, so root runs it without the
# capabilities that let it. Where only the pages may not be removed, the
# programs are not either: each file is where it was, and nothing else is
# there.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as "")
if(uid STREQUAL "0")
  set(as setpriv --bounding-set=-dac_override,-dac_read_search --)
endif()
install("${prefix}")
files_in("${prefix}" installed)
file(CHMOD "${prefix}/share/man/man1" PERMISSIONS OWNER_READ OWNER_EXECUTE)
uninstall(1 0 ${programs} -DCMAKE_INSTALL_PREFIX=${prefix} AS ${as})
file(CHMOD "${prefix}/share/man/man1" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
expect_line("Left, as it could not be removed (Permission denied): ${prefix}/share/man/man1/square-cuts.1")
files_in("${prefix}" there)
if(NOT there STREQUAL installed)
  fail("the uninstall removed files, though it could not remove all:\n${there}")
endif()
expect_manifest()
# Nor is a file it may not read, or one in a folder it may not search,
# taken for one that is not there.
# file(CHMOD) takes a file it may not read for none; chmod(1) does not.
execute_process(COMMAND chmod u-r "${prefix}/bin/square-cuts" COMMAND_ERROR_IS_FATAL ANY)
uninstall(1 0 1 -DCMAKE_INSTALL_PREFIX=${prefix} AS ${as})
execute_process(COMMAND chmod u+r "${prefix}/bin/square-cuts" COMMAND_ERROR_IS_FATAL ANY)
expect_line("Kept, as it cannot be read to compare it with the build's: ${prefix}/bin/square-cuts")
execute_process(COMMAND chmod u-x "${prefix}/share/man" COMMAND_ERROR_IS_FATAL ANY)
uninstall(1 0 ${programs} -DCMAKE_INSTALL_PREFIX=${prefix} AS ${as})
execute_process(COMMAND chmod u+x "${prefix}/share/man" COMMAND_ERROR_IS_FATAL ANY)
expect_line("Kept, as ${prefix}/share/man cannot be searched for it: ${prefix}/share/man/man1/square-cuts.1")
files_in("${prefix}" there)
if(NOT there STREQUAL installed)
  fail("the uninstall removed files, though it could not look at all:\n${there}")
endif()
# file(CHMOD_RECURSE) would take the path as a glob: chmod(1) takes it as it is.
execute_process(COMMAND chmod -R a-w "${prefix}" COMMAND_ERROR_IS_FATAL ANY)
uninstall(1 0 ${files} -DCMAKE_INSTALL_PREFIX=${prefix} AS ${as})
execute_process(COMMAND chmod -R u+w "${prefix}" COMMAND_ERROR_IS_FATAL ANY)
expect_line("Left, as it could not be removed (Permission denied): ${prefix}/bin/square-cuts")
expect_line("Run the uninstall with sudo where the install needed it.")
expect_manifest()
file(REMOVE_RECURSE "${scratch}")
