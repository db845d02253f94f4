# SPDX-License-Identifier: MIT
# Run by cpack on the files installed for a package, before it is made.
cmake_policy(VERSION 3.20)
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB pages "${root}/share/man/man1/*.1")

# The files' times in the package are SOURCE_DATE_EPOCH's where it is set,
# and otherwise the day of the latest release in the news, so that a package
# has the same bytes wherever and whenever it is made.
file(STRINGS "${CPACK_MALIBROJACI_NEWS}" latest REGEX "^## " LIMIT_COUNT 1)
string(REGEX MATCH "[0-9]+-[0-9]+-[0-9]+" day "${latest}")
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND date -ud "${day}" +%s OUTPUT_VARIABLE epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  # The maintainer, whom CPack takes from CPACK_PACKAGE_CONTACT too.
  set(maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
  if(NOT maintainer)
    set(maintainer "${CPACK_PACKAGE_CONTACT}")
  endif()
  if(NOT maintainer)
    message(FATAL_ERROR "Name the package's maintainer: cpack -D CPACK_PACKAGE_CONTACT='Name <address>'")
  endif()
  # Where Debian wants them: the licence as the copyright file, the news of
  # the latest release as the changelog, signed by the maintainer on its
  # day, and the pages compressed.
  set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
  file(MAKE_DIRECTORY "${doc}")
  configure_file("${CPACK_RESOURCE_FILE_LICENSE}" "${doc}/copyright" COPYONLY)
  execute_process(COMMAND awk -v "name=${CPACK_PACKAGE_NAME}" -v "by=${maintainer}" [[
      /^## / && day { exit }
      /^## / { day = substr($3, 2, 10); print name " (" $2 ") unstable; urgency=medium\n"; next }
      day && NF { sub(/^- /, "* "); print "  " $0 }
      END { ("date -uRd " day) | getline date; print "\n -- " by "  " date }]]
    "${CPACK_MALIBROJACI_NEWS}" OUTPUT_FILE "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
  foreach(file IN LISTS pages ITEMS "${doc}/changelog")
    execute_process(COMMAND gzip -9n "${file}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  # For Windows: the pages as HTML, each linking the others, which lie beside
  # it, with the licence and a short text for those who run the programs.
  find_program(MANDOC mandoc REQUIRED)
  foreach(page IN LISTS pages)
    get_filename_component(name "${page}" NAME_WE)
    execute_process(COMMAND "${MANDOC}" -Thtml -Oman=%N.html "${page}"
                    OUTPUT_FILE "${root}/${name}.html" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  file(REMOVE_RECURSE "${root}/share")
  configure_file("${CPACK_RESOURCE_FILE_LICENSE}" "${root}/LICENSE.txt" COPYONLY)
  configure_file("${CPACK_RESOURCE_FILE_README}" "${root}/README.txt" COPYONLY)
  # No package where a page fails to link another, or a page links, or the
  # text names, a file that the package lacks.
  file(GLOB html RELATIVE "${root}" "${root}/*.html")
  foreach(file IN LISTS html ITEMS README.txt)
    file(READ "${root}/${file}" text)
    string(REGEX MATCHALL "href=\"[^\"#:]+\"|[a-zA-Z-]+[.](html|txt)" links "${text}")
    string(REGEX REPLACE "href=\"([^\"]*)\"" "\\1" links "${links}")
    foreach(other IN LISTS html)
      if(file MATCHES "[.]html$" AND NOT other STREQUAL file AND NOT other IN_LIST links)
        message(FATAL_ERROR "${file} does not link ${other}")
      endif()
    endforeach()
    foreach(link IN LISTS links)
      if(NOT EXISTS "${root}/${link}")
        message(FATAL_ERROR "${file} links or names ${link}, which the package lacks")
      endif()
    endforeach()
  endforeach()
endif()
