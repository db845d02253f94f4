# SPDX-License-Identifier: MIT
# cmake "-DCOMMAND=EMULATOR...;PROGRAM" [-DMAY_FAIL=ON] -P emulator-ready.cmake
#
# Starts the program through the emulator once, before the tests, so that
# no test meets the emulator's first start. A wine started just as the
# server of its last run stops dies at once, with status 1 and no word, and
# the server is gone then: a failed start is tried again, three in all.
# Its output goes to a file, not to a pipe: the processes that wine starts
# with its first program serve those after it, and would hold such a pipe,
# so that the test that starts them first would last until the last test
# ends, and take one of ctest's jobs all that time. With MAY_FAIL, a
# command that never starts is told of, and ends with status 0.
cmake_minimum_required(VERSION 3.22)
# A file of its own for each command, as the tests start several at once.
string(SHA1 command "${COMMAND}")
set(output "${CMAKE_CURRENT_BINARY_DIR}/emulator-ready-${command}.out")
foreach(start 1 2 3)
  execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_FILE "${output}" ERROR_FILE "${output}")
  if(status STREQUAL "0")
    return()
  endif()
  file(READ "${output}" out)
  message("start ${start}: ${status}\n${out}")
endforeach()
if(MAY_FAIL)
  message(WARNING "${COMMAND} did not start")
else()
  message(FATAL_ERROR "${COMMAND} did not start")
endif()
