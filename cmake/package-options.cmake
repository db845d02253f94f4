# SPDX-License-Identifier: MIT
# Read by cpack before it makes a package, to stop where it cannot be made:
# a .deb needs its maintainer.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_PACKAGE_MAINTAINER AND NOT CPACK_PACKAGE_CONTACT)
  message(FATAL_ERROR "Name the package's maintainer: cpack -D CPACK_PACKAGE_CONTACT='Name <address>'")
endif()
# CPack collects the files to pack with a pattern made from the folder it
# packs in: one whose path holds brackets around some characters would
# give a package with nothing in it.
if(CPACK_PACKAGE_DIRECTORY MATCHES [=[\[[^]]*\]]=])
  message(FATAL_ERROR "cpack cannot make packages in ${CPACK_PACKAGE_DIRECTORY}, as CPack takes "
                      "its \"${CMAKE_MATCH_0}\" for a pattern and would pack nothing: "
                      "make them in another folder, with cpack -B <folder>")
endif()
