# SPDX-License-Identifier: MIT
# Read by ctest before it runs any test: makes a relative MALIBROJACI_BIN
# absolute from where ctest was started, as the PWD it was started with
# says. The tests it starts take its environment.
if(NOT "$ENV{MALIBROJACI_BIN}" STREQUAL "" AND NOT IS_ABSOLUTE "$ENV{MALIBROJACI_BIN}"
   AND NOT "$ENV{PWD}" STREQUAL "")
  set(ENV{MALIBROJACI_BIN} "$ENV{PWD}/$ENV{MALIBROJACI_BIN}")
endif()
