# Installing and packages. `cmake --install` puts the two programs, the README and the manual
# pages in their usual places; CPack makes a ZIP of the Windows cross-build and a Debian package
# of a native build (tools/package.sh makes both). The version is project()'s.
include(GNUInstallDirs)

set(TARNWICK_PROGRAMS tarnwick)
if(TARGET bgldump)
  list(APPEND TARNWICK_PROGRAMS bgldump)
endif()

if(WIN32)
  # A folder to unpack anywhere: the programs beside the README as text with Windows line ends.
  file(READ ${CMAKE_SOURCE_DIR}/README.md readme)
  string(REPLACE "\n" "\r\n" readme "${readme}")
  file(WRITE ${CMAKE_BINARY_DIR}/README.txt.new "${readme}")
  configure_file(${CMAKE_BINARY_DIR}/README.txt.new ${CMAKE_BINARY_DIR}/README.txt COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
  install(TARGETS ${TARNWICK_PROGRAMS} RUNTIME DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
else()
  install(TARGETS ${TARNWICK_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES docs/tarnwick.1 docs/bgldump.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "Tarnwick developers <dev@tarnwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "library object and texture check for FS9 and FSX scenery")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tarnwick walks a flight-simulator scenery installation (FS9 and FSX) for\n"
    "BGL files and writes three CSV reports into the current folder: the library\n"
    "objects of each file with the textures they need, found or missing; each\n"
    "GUID with the files that carry it; every texture name. bgldump writes the\n"
    "records of one BGL file as indented text.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The library dependencies (the C and C++ runtimes) as dpkg-shlibdeps finds them in the programs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
