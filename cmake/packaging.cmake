# Installing and packaging: the two programs, the manual page and the
# README, and a Debian package made from them by cpack.
include(GNUInstallDirs)

install(TARGETS ravlin-1.2 ravlin-1.1 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/ravlin-1.2.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME ravlin)
set(CPACK_PACKAGE_VENDOR "Ravlin developers")
set(CPACK_PACKAGE_CONTACT "Ravlin developers <ravlin@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; the summary above is its first line in the package.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ravlin converts the display screens of a bulletin board system. A GBS file
draws a screen with ANSI escape sequences; Ravlin writes a BBS file that
draws the same screen with the compact Tarnel video codes and compresses
runs of equal bytes into repeat commands. The package holds the two
editions, ravlin-1.2 and ravlin-1.1, and their manual page.")
# Library dependencies are read off the programs when the tool is there.
find_program(RAVLIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(RAVLIN_DPKG_SHLIBDEPS)
if(RAVLIN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
