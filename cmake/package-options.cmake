# SPDX-License-Identifier: MIT
# Read by cpack before it makes a package: a .deb needs its maintainer.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_PACKAGE_MAINTAINER AND NOT CPACK_PACKAGE_CONTACT)
  message(FATAL_ERROR "Name the package's maintainer: cpack -D CPACK_PACKAGE_CONTACT='Name <address>'")
endif()
