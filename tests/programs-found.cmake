# SPDX-License-Identifier: MIT
# cmake -DBIN=... -DPROGRAMS=a,b,... -DSUFFIX=... -P programs-found.cmake
#
# Fails, naming the folder and each program that it lacks, where the folder
# that MALIBROJACI_BIN names (or else BIN, the build's) does not hold every
# program, with the executables' SUFFIX. The tests that run the programs
# need this one to pass, and are not run otherwise.
cmake_minimum_required(VERSION 3.22)
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
set(dir "$ENV{MALIBROJACI_BIN}")
set(named "MALIBROJACI_BIN")
if(dir STREQUAL "")
  set(dir "${BIN}")
  set(named "the build")
endif()
set(lacking "")
foreach(name IN LISTS PROGRAMS)
  if(NOT EXISTS "${dir}/${name}${SUFFIX}" OR IS_DIRECTORY "${dir}/${name}${SUFFIX}")
    string(APPEND lacking " ${name}${SUFFIX}")
  endif()
endforeach()
if(NOT lacking STREQUAL "")
  message(FATAL_ERROR "The folder of the programs, ${dir} (from ${named}), lacks:${lacking}")
endif()
message("the programs are in ${dir}")
