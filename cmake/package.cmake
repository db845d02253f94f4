# SPDX-License-Identifier: MIT
# Run by cpack on the files installed for a package, before it is made.
cmake_policy(VERSION 3.22)
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(man1 "${root}/share/man/man1")
# The files written here are readable by all, whatever the packer's umask,
# as configure_file's NO_SOURCE_PERMISSIONS makes them.
set(readable PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The files' times in the package are SOURCE_DATE_EPOCH's where it is set,
# and otherwise the day of the latest release in the news (a heading with
# no day, as one of a version not yet released, is passed over), so that a
# package has the same bytes wherever and whenever it is made. The day's seconds
# since 1970 come from its count of days (Howard Hinnant's days_from_civil),
# its RFC 2822 form from string(TIMESTAMP), which takes SOURCE_DATE_EPOCH.
file(STRINGS "${CPACK_MALIBROJACI_NEWS}" latest REGEX "^## .* [(][0-9]" LIMIT_COUNT 1)
if(NOT latest MATCHES " [(]([0-9][0-9][0-9][0-9])-0*([1-9][0-9]?)-0*([1-9][0-9]?)[)]")
  message(FATAL_ERROR "No day (YYYY-MM-DD) in the latest release's heading: ${latest}")
endif()
set(y ${CMAKE_MATCH_1})
set(m ${CMAKE_MATCH_2})
if(m LESS_EQUAL 2)
  math(EXPR y "${y} - 1")
  math(EXPR m "${m} + 9")
else()
  math(EXPR m "${m} - 3")
endif()
math(EXPR era "${y} / 400")
math(EXPR year_of_era "${y} - ${era} * 400")
math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100
                      + (153 * ${m} + 2) / 5 + ${CMAKE_MATCH_3} - 1")
math(EXPR day_epoch "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
set(given "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${day_epoch}")
string(TIMESTAMP day_rfc2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(NOT given STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${given}")
endif()

# The short text of a tarball or a .zip, README.txt, which names the folder
# that the package unpacks into, the package's file name without its
# extension, where it says @FOLDER@.
function(write_readme)
  set(FOLDER "${CPACK_PACKAGE_FILE_NAME}")
  configure_file("${CPACK_RESOURCE_FILE_README}" "${root}/README.txt" @ONLY NO_SOURCE_PERMISSIONS)
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
  # The maintainer, whom CPack takes from CPACK_PACKAGE_CONTACT too, and
  # whom cpack has asked for before it came here.
  set(maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
  if(NOT maintainer)
    set(maintainer "${CPACK_PACKAGE_CONTACT}")
  endif()
  # Where Debian wants them: the licence as the copyright file, the news of
  # the latest release for users as the changelog, signed by the maintainer
  # on its day, and the pages compressed.
  set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
  file(MAKE_DIRECTORY "${doc}")
  configure_file("${CPACK_RESOURCE_FILE_LICENSE}" "${doc}/copyright" COPYONLY NO_SOURCE_PERMISSIONS)
  include("${CMAKE_CURRENT_LIST_DIR}/changelog.cmake")
  write_changelog("${CPACK_MALIBROJACI_NEWS}" "${CPACK_PACKAGE_NAME}" "${maintainer}" "${day_rfc2822}"
                  "${doc}/changelog")
  foreach(name IN LISTS CPACK_MALIBROJACI_PROGRAMS)
    execute_process(COMMAND gzip -9n "${man1}/${name}.1" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  file(CHMOD "${doc}/changelog" ${readable})
  execute_process(COMMAND gzip -9n "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  # For any Linux: the licence and a short text beside bin/ and share/.
  configure_file("${CPACK_RESOURCE_FILE_LICENSE}" "${root}/LICENSE" COPYONLY NO_SOURCE_PERMISSIONS)
  write_readme()
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  # For Windows: the pages as HTML, each linking the others, which lie beside
  # it, with the licence and a short text for those who run the programs.
  find_program(MANDOC mandoc REQUIRED)
  set(html "")
  foreach(name IN LISTS CPACK_MALIBROJACI_PROGRAMS)
    execute_process(COMMAND "${MANDOC}" -Thtml -Oman=%N.html "${man1}/${name}.1"
                    OUTPUT_FILE "${root}/${name}.html" COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD "${root}/${name}.html" ${readable})
    list(APPEND html ${name}.html)
  endforeach()
  file(REMOVE_RECURSE "${root}/share")
  configure_file("${CPACK_RESOURCE_FILE_LICENSE}" "${root}/LICENSE.txt" COPYONLY NO_SOURCE_PERMISSIONS)
  write_readme()
  # No package where a page fails to link another, or a page links, or the
  # text names, a file that the package lacks.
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

# So are the folders, which cpack, the install and this script made as the
# umask let them; the installed files have the modes that the install gives.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
