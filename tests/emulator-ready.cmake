# SPDX-License-Identifier: MIT
# cmake -P emulator-ready.cmake -- EMULATOR... PROGRAM
#
# Starts the program through the emulator once, before the tests, so that
# no test meets the emulator's first start. A wine started just as the
# server of its last run stops dies at once, with status 1 and no word, and
# the server is gone then: a failed start is tried again, three in all.
cmake_minimum_required(VERSION 3.20)
set(command "")
set(after_dashes FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_dashes)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_dashes TRUE)
  endif()
endforeach()
foreach(start 1 2 3)
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status STREQUAL "0")
    return()
  endif()
  message("start ${start}: ${status}\n${out}")
endforeach()
message(FATAL_ERROR "${command} did not start")
