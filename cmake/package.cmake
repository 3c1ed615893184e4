# The licence goes with the programs wherever they are installed: into
# share/doc/svmenu of a `cmake --install` prefix and into the .tar.gz. (The
# Debian package carries it as its copyright file instead.)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The .tar.gz of the programs (cmake --build TREE --target package), for a
# host without dpkg: /usr/bin/svmenu, /usr/bin/svcmd, the two manual pages
# and the licence, as `cmake --install` puts them in place under /usr. The
# Debian package is built by dpkg-buildpackage from debian/ instead;
# `make package` makes both, the .tar.gz from the same build as the .deb
# (scripts/make-package.sh). Build it from a release tree: a sanitizer
# build would pack sanitizer binaries.
set(SVMENU_PACKAGE_DIR "${PROJECT_BINARY_DIR}" CACHE PATH "Where the package target leaves the .tar.gz")

# The architecture as Debian names it (amd64, arm64, ...), so that the
# archive is named as the .deb beside it.
find_program(SVMENU_DPKG dpkg)
if(SVMENU_DPKG)
  execute_process(COMMAND ${SVMENU_DPKG} --print-architecture
    OUTPUT_VARIABLE svmenu_package_arch OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT svmenu_package_arch)
  set(svmenu_package_arch ${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME svmenu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the svmenu developers")
set(CPACK_PACKAGE_FILE_NAME "svmenu_${PROJECT_VERSION}_${svmenu_package_arch}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${SVMENU_PACKAGE_DIR})
set(CPACK_STRIP_FILES ON)

include(CPack)
