# SPDX-License-Identifier: MIT
# cmake -P build/uninstall.cmake
#
# Removes the files that the installs from this build directory wrote, at
# the paths where they wrote them, DESTDIR included, and no others. It says
# what it removed and what it could not remove; a file it could not remove
# stays in the record, for another try, and the uninstall then fails.
set(record [[@INSTALLED@]])
if(NOT EXISTS "${record}")
  message(FATAL_ERROR "Nothing to uninstall: no install from this build directory is recorded in ${record}")
endif()
file(STRINGS "${record}" files)
set(left "")
foreach(file IN LISTS files)
  if(NOT EXISTS "${file}" AND NOT IS_SYMLINK "${file}")
    message(STATUS "Not there any more: ${file}")
  elseif(IS_DIRECTORY "${file}")
    message(NOTICE "Could not remove, as it is a directory now: ${file}")
    list(APPEND left "${file}")
  else()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E rm -f -- "${file}"
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      message(NOTICE "Could not remove: ${file}")
      list(APPEND left "${file}")
    else()
      message(STATUS "Removed: ${file}")
    endif()
  endif()
endforeach()
if(left)
  list(JOIN left "\n" lines)
  file(WRITE "${record}" "${lines}\n")
  list(LENGTH left n)
  message(FATAL_ERROR "${n} installed files could not be removed; they stay listed in ${record}")
endif()
file(REMOVE "${record}")
