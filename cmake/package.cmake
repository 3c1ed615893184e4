# `make package` (cmake --build TREE --target package): a Debian package and a
# .tar.gz of the same tree, /usr/bin/svmenu, /usr/bin/svcmd and the two
# manual pages, made from what `cmake --install` puts in place. Build them
# from a Release tree: a sanitizer build would pack sanitizer binaries.
set(SVMENU_PACKAGE_DIR "${PROJECT_BINARY_DIR}" CACHE PATH "Where the package target leaves the .deb and the .tar.gz")

# The architecture as Debian names it (amd64, arm64, ...), for the archive's
# name; the .deb names itself from dpkg's answer too.
find_program(SVMENU_DPKG dpkg)
if(SVMENU_DPKG)
  execute_process(COMMAND ${SVMENU_DPKG} --print-architecture
    OUTPUT_VARIABLE svmenu_package_arch OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT svmenu_package_arch)
  set(svmenu_package_arch ${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME svmenu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "svmenu developers")
set(CPACK_PACKAGE_CONTACT "svmenu developers <svmenu@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen menu for the backups and restores of the SAVANTOR tool")
set(CPACK_PACKAGE_DESCRIPTION
  "svmenu shows an 80x25 colour text menu with five numbered entries: a full, a\n"
  "daily and an incremental backup of drive C:, a restore, and the end of the\n"
  "menu. One key starts the job: the menu copies the entry's setup file over\n"
  "the tool's start-up file and runs the tool's BACKUP or RESTORE command\n"
  "through svcmd, a DOS-style command interpreter that comes with it.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_FILE_NAME "svmenu_${PROJECT_VERSION}_${svmenu_package_arch}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${SVMENU_PACKAGE_DIR})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps (dpkg-dev) finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The login: postinst registers /usr/bin/svmenu in /etc/shells with
# add-shell, postrm takes it out on remove and purge; /etc/svmenu.conf, every
# setting commented out, is a conffile, so an administrator's changes
# survive upgrades. The file goes into the Debian package alone (through
# CPACK_INSTALL_SCRIPTS, run for each generator), never into a prefix of
# `cmake --install`, which need not be writable where /etc is.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/postinst
  ${PROJECT_SOURCE_DIR}/packaging/postrm
  ${PROJECT_SOURCE_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(SVMENU_CONF_SOURCE ${PROJECT_SOURCE_DIR}/packaging/svmenu.conf)
configure_file(${PROJECT_SOURCE_DIR}/cmake/package_conffile.cmake.in
  ${PROJECT_BINARY_DIR}/package_conffile.cmake @ONLY)
set(CPACK_INSTALL_SCRIPTS ${PROJECT_BINARY_DIR}/package_conffile.cmake)

include(CPack)
