# Installing and packaging: the programs, their manual pages and documents,
# and a Debian package made from them by cpack, laid out as Debian expects:
# manual pages and changelog compressed with gzip -9n, a copyright file,
# programs stripped as dh_strip strips them.
include(GNUInstallDirs)

# The installed programs: the two classic editions and the front-end.
set(RAVLIN_INSTALLED_PROGRAMS ravlin-1.2 ravlin-1.1 ravlin)

install(TARGETS ${RAVLIN_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A stripped install (cpack, or cmake --install --strip) also drops the
# compiler's .comment and the .note section, which a plain strip keeps.
foreach(program IN LISTS RAVLIN_INSTALLED_PROGRAMS)
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()

# Compressed copies of documents, built with the programs. gzip -n leaves
# out the name and time stamp, so the same text gives the same bytes.
find_program(RAVLIN_GZIP gzip REQUIRED)
mark_as_advanced(RAVLIN_GZIP)
set(RAVLIN_COMPRESSED_DIR ${PROJECT_BINARY_DIR}/compressed)
file(MAKE_DIRECTORY ${RAVLIN_COMPRESSED_DIR})
add_custom_target(ravlin-compressed-documents ALL)

# ravlin_install_compressed(SOURCE NAME DESTINATION): installs SOURCE
# compressed as NAME.gz into DESTINATION.
function(ravlin_install_compressed source name destination)
  set(copy ${RAVLIN_COMPRESSED_DIR}/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${RAVLIN_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  target_sources(ravlin-compressed-documents PRIVATE ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()

# ravlin_install_manual_link(LINK PAGE): the manual page PAGE (installed by
# ravlin_install_compressed) also found under the name LINK, as a symbolic
# link beside it.
function(ravlin_install_manual_link link page)
  set(link_file ${RAVLIN_COMPRESSED_DIR}/${link}.gz)
  file(CREATE_LINK ${page}.gz ${link_file} SYMBOLIC)
  install(FILES ${link_file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

set(RAVLIN_MAN1 ${CMAKE_INSTALL_MANDIR}/man1)
ravlin_install_compressed(${PROJECT_SOURCE_DIR}/docs/ravlin-1.2.1 ravlin-1.2.1 ${RAVLIN_MAN1})
ravlin_install_manual_link(ravlin-1.1.1 ravlin-1.2.1)
ravlin_install_compressed(${PROJECT_SOURCE_DIR}/docs/ravlin.1 ravlin.1 ${RAVLIN_MAN1})

ravlin_install_compressed(${PROJECT_SOURCE_DIR}/docs/changelog changelog ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The programs are linked statically on purpose (see CMakeLists.txt); this
# tells lintian so.
if(RAVLIN_STATIC)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/ravlin.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME ravlin)
endif()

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
# cpack writes an empty line as " ." and keeps lines that start with a blank
# as they are (shown verbatim, as a list is), but for the last line, whose
# leading blanks it drops: the list is not last.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ravlin converts the display screens of a bulletin board system. A GBS
file draws a screen with ANSI escape sequences; Ravlin writes a BBS file
that draws the same screen with the compact Tarnel video codes and
compresses runs of equal bytes into repeat commands.

The package holds:
 * ravlin-1.2 and ravlin-1.1, the two classic editions: each converts the
   one file named on its command line, keeps the original under a .Bak
   name and writes the .Bbs file beside it.
 * ravlin, the front-end for collections: converts whole folders of
   screens on every core, never renames, changes or deletes an original,
   reports what it did, checks that a converted screen shows what its
   original showed, and draws screens on the terminal and as PNG pictures.

The manual pages ravlin(1) and ravlin-1.2(1) describe them.")

# Library dependencies are read off the programs when the tool is there.
find_program(RAVLIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(RAVLIN_DPKG_SHLIBDEPS)
if(RAVLIN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# The package's folders are 0755 whatever the umask of the build: the
# install creates them through the umask, so they are set once staged.
set(RAVLIN_FOLDER_PERMISSIONS_SCRIPT ${PROJECT_BINARY_DIR}/package-folder-permissions.cmake)
file(WRITE ${RAVLIN_FOLDER_PERMISSIONS_SCRIPT} [[
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
]])
set(CPACK_PRE_BUILD_SCRIPTS ${RAVLIN_FOLDER_PERMISSIONS_SCRIPT})

include(CPack)
