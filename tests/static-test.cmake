# SPDX-License-Identifier: MIT
# cmake -DBIN=... -DPROGRAMS=a,b,... -DWORK=... -P static-test.cmake
#
# Requires each program in the folder that MALIBROJACI_BIN names, or else in
# BIN, the build's, to be a static PIE with full RELRO and a stack that does
# not execute, some program's main to have the stack protector, and each
# program to answer in a root that holds nothing but it as it answers here.
# That root is entered by chroot, in a user namespace of its own (unshare -r)
# where one can be made, else directly where this runs as root; where
# neither can be, those runs alone are left out, each named, and the test
# reports itself skipped once every other check has passed.
# A package's programs are stripped: main is found as the address that the
# entry code hands to the C library's start. Each root is made under WORK,
# away from the programs, where an uninstall running beside this test looks
# for this build's files.
cmake_minimum_required(VERSION 3.22)
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
set(dir "$ENV{MALIBROJACI_BIN}")
if(dir STREQUAL "")
  set(dir "${BIN}")
endif()
execute_process(COMMAND unshare -r true RESULT_VARIABLE cannot OUTPUT_QUIET ERROR_QUIET)
set(enter unshare -r chroot)
set(no_root "")
if(cannot)
  execute_process(COMMAND chroot / true RESULT_VARIABLE cannot OUTPUT_QUIET ERROR_QUIET)
  set(enter chroot)
  if(cannot)
    set(no_root "no user namespace here (unshare -r is refused), nor chroot, which needs root")
  endif()
endif()
set(left_out "")

function(output_of)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The first instructions of the program at the address, as out.
function(code_at address)
  math(EXPR start "${address}")
  math(EXPR stop "${address} + 64")
  output_of(objdump -d --start-address=${start} --stop-address=${stop} "${program}")
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(protected "")
foreach(name IN LISTS PROGRAMS)
  set(program "${dir}/${name}")
  output_of(readelf -hlWd "${program}")
  if(NOT out MATCHES "Type: +DYN" OR out MATCHES "INTERP")
    message(FATAL_ERROR "${name} is not a static PIE:\n${out}")
  endif()
  if(NOT out MATCHES "GNU_RELRO" OR NOT out MATCHES "\\(FLAGS(_1)?\\)[^\n]* NOW")
    message(FATAL_ERROR "${name} lacks full RELRO:\n${out}")
  endif()
  if(NOT out MATCHES "GNU_STACK[^\n]* RW  ")
    message(FATAL_ERROR "${name} has an executable stack, or none marked:\n${out}")
  endif()
  # The stack protector loads its guard in main's first instructions, read
  # here as x86-64 code.
  if(NOT out MATCHES "Machine: +Advanced Micro Devices X86-64")
    set(protected "no program: it is looked for in x86-64 code only")
  elseif(NOT out MATCHES "Entry point address: +0x([0-9a-f]+)")
    message(FATAL_ERROR "no entry point in ${name}:\n${out}")
  else()
    code_at("0x${CMAKE_MATCH_1}")
    if(NOT out MATCHES "lea [^\n]*,%rdi +# (0x)?([0-9a-f]+)")
      message(FATAL_ERROR "no main handed on by the entry code of ${name}:\n${out}")
    endif()
    code_at("0x${CMAKE_MATCH_2}")
    # Up to main's first return, so that no code after it is read.
    string(FIND "${out}" "\tret" end)
    if(NOT end EQUAL -1)
      string(SUBSTRING "${out}" 0 ${end} out)
    endif()
    if(out MATCHES "%fs:0x28,")
      list(APPEND protected ${name})
    endif()
  endif()

  # The same answer, error output and status in a root of its own.
  if(no_root)
    string(APPEND left_out "left out: static: ${name} run in a root of its own: ${no_root}\n")
    continue()
  endif()
  set(alone "${WORK}/alone-${name}")
  file(REMOVE_RECURSE "${alone}")
  file(COPY "${dir}/${name}" DESTINATION "${alone}")
  file(WRITE "${alone}.in" "BAAC\n")
  execute_process(COMMAND "${dir}/${name}" INPUT_FILE "${alone}.in" RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  execute_process(COMMAND ${enter} "${alone}" "/${name}" INPUT_FILE "${alone}.in"
                  RESULT_VARIABLE status_alone OUTPUT_VARIABLE out_alone ERROR_VARIABLE err_alone)
  file(REMOVE_RECURSE "${alone}" "${alone}.in")
  if(NOT "${status_alone}|${out_alone}|${err_alone}" STREQUAL "${status}|${out}|${err}")
    message(FATAL_ERROR "${name} answers otherwise in a root that holds nothing but it: "
                        "${status_alone}, \"${out_alone}\", \"${err_alone}\"; here: ${status}, \"${out}\", \"${err}\"")
  endif()
endforeach()
if(NOT protected)
  message(FATAL_ERROR "no program's main has the stack protector")
endif()
if(left_out)
  message("${left_out}skipped: static PIEs with full RELRO; the stack protector in ${protected}; "
          "no run in a root of its own")
else()
  list(JOIN enter " " entered)
  message("static PIEs with full RELRO, each answering alone (${entered}); the stack protector in ${protected}")
endif()
