# SPDX-License-Identifier: MIT
# Run by cpack on the files installed for a package, before it is made.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB pages "${root}/share/man/man1/*.1")
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
    message(FATAL_ERROR "Name the package's maintainer: cpack -D CPACK_DEBIAN_PACKAGE_MAINTAINER='Name <address>'")
  endif()
  # Where Debian wants them: the licence as the copyright file, the news of
  # this release as the changelog, signed by the maintainer, and the pages
  # compressed. The first package was this release's, so it has one entry.
  set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
  file(MAKE_DIRECTORY "${doc}")
  configure_file("${CPACK_RESOURCE_FILE_LICENSE}" "${doc}/copyright" COPYONLY)
  execute_process(COMMAND awk -v "name=${CPACK_PACKAGE_NAME}" -v "by=${CPACK_DEBIAN_PACKAGE_MAINTAINER}" [[
      /^## / && day { exit }
      /^## / { day = substr($3, 2, 10); print name " (" $2 ") unstable; urgency=medium\n"; next }
      day && NF { sub(/^- /, "* "); print "  " $0 }
      END { ("date -uRd " day) | getline date; print "\n -- " by "  " date }]]
    "${CPACK_MALIBROJACI_NEWS}" OUTPUT_FILE "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
  foreach(file IN LISTS pages ITEMS "${doc}/changelog")
    execute_process(COMMAND gzip -9n "${file}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  # For Windows: the pages as HTML, with the licence and the README.
  find_program(MANDOC mandoc REQUIRED)
  foreach(page IN LISTS pages)
    get_filename_component(name "${page}" NAME_WE)
    execute_process(COMMAND "${MANDOC}" -Thtml "${page}" OUTPUT_FILE "${root}/${name}.html"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  file(REMOVE_RECURSE "${root}/share")
  configure_file("${CPACK_RESOURCE_FILE_LICENSE}" "${root}/LICENSE.txt" COPYONLY)
  configure_file("${CPACK_RESOURCE_FILE_README}" "${root}/README.md" COPYONLY)
endif()
