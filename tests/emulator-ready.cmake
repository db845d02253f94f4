# SPDX-License-Identifier: MIT
# cmake "-DCOMMAND=EMULATOR...;PROGRAM" -P emulator-ready.cmake
#
# Starts the program through the emulator once, before the tests, so that
# no test meets the emulator's first start. A wine started just as the
# server of its last run stops dies at once, with status 1 and no word, and
# the server is gone then: a failed start is tried again, three in all.
cmake_minimum_required(VERSION 3.22)
foreach(start 1 2 3)
  execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status STREQUAL "0")
    return()
  endif()
  message("start ${start}: ${status}\n${out}")
endforeach()
message(FATAL_ERROR "${COMMAND} did not start")
