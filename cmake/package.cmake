# `make deb`: the installed game (cmake/install.cmake) as a Debian package, with CPack, from a
# build folder of its own configured with Debian's layout for games (the Makefile says how):
# /usr/games/skyduel, its data in /usr/share/games/skyduel. The files below go into every
# installation: the AppStream metainfo that software centres read, the
# manual page, and the copyright and changelog files a Debian package carries.
#   P/share/metainfo/<id>.metainfo.xml, P/share/man/man6/skyduel.6.gz,
#   P/share/doc/skyduel/copyright, P/share/doc/skyduel/changelog.gz
set(SKYDUEL_WEBSITE "https://skyduel.example.org" CACHE STRING
    "The game's web site: the package's homepage; the screenshots of docs/screenshots are shown from WEBSITE/screenshots/")
set(SKYDUEL_MAINTAINER_NAME "The Skyduel developers" CACHE STRING "Who maintains the package")
set(SKYDUEL_MAINTAINER_EMAIL "maintainers@skyduel.example.org" CACHE STRING
    "Where the package's users write to")
set(SKYDUEL_APP_ID "org.skyduel.Skyduel")

set(packaging ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/skyduel.metainfo.xml.in
               ${packaging}/${SKYDUEL_APP_ID}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/skyduel.6 ${packaging}/skyduel.6 @ONLY)  # names the data
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${packaging}/changelog @ONLY)

# Debian wants both compressed, without a time stamp, so that the same sources give the same files.
set(SKYDUEL_GZIPPED)
foreach(file skyduel.6 changelog)
  add_custom_command(OUTPUT ${packaging}/${file}.gz
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${packaging}/${file} ${packaging}/${file}.gz
    DEPENDS ${packaging}/${file}
    COMMENT "Compressing ${file}"
    VERBATIM)
  list(APPEND SKYDUEL_GZIPPED ${packaging}/${file}.gz)
endforeach()
add_custom_target(package_documents ALL DEPENDS ${SKYDUEL_GZIPPED})

install(FILES ${packaging}/${SKYDUEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/skyduel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${packaging}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/skyduel)

# --- the Debian package ---------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skyduel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${SKYDUEL_MAINTAINER_NAME}")
set(CPACK_PACKAGE_CONTACT "${SKYDUEL_MAINTAINER_NAME} <${SKYDUEL_MAINTAINER_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D battle game for one or two players")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two fighters on a side-view field run, jump between floating platforms, charge
their gauges and fire special moves until one side's hit points are gone or
the time runs out.

Versus mode offers five characters and ten fields, against a second player or
the computer at three levels. Story mode follows three scenarios of dialogue
scenes and battles to a boss. Games can be recorded and watched again.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SKYDUEL_WEBSITE}")
# The libraries the game links, found by dpkg-shlibdeps (the router's port mapping brings
# libminiupnpc17 and libnatpmp1 in that way, versioned as their shlibs files say). Named here: the two faces its text is
# drawn in (the Japanese one and the Latin one), which are not libraries, and SDL2_ttf and
# fontconfig, which the game loads when it first
# draws text (text_libraries.cpp), so dpkg-shlibdeps does not see them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, fonts-dejavu-core, libsdl2-ttf-2.0-0 (>= 2.0.18), libfontconfig1")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Installed with DESTDIR into the staging folder, so the install steps see the real prefix (the
# desktop entry names the binary by its installed path).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)

# --- checks of the files software centres and desktops read ---------------------------------------
# The desktop entry as it is installed, with the binary's full path.
set(SKYDUEL_DESKTOP_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/skyduel)
configure_file(${PROJECT_SOURCE_DIR}/packaging/skyduel.desktop.in ${packaging}/check/skyduel.desktop
               @ONLY)
find_program(SKYDUEL_APPSTREAMCLI appstreamcli)
find_program(SKYDUEL_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(SKYDUEL_APPSTREAMCLI)
  add_test(NAME PackageFiles.MetainfoIsValid
    COMMAND ${SKYDUEL_APPSTREAMCLI} validate --no-net ${packaging}/${SKYDUEL_APP_ID}.metainfo.xml)
endif()
if(SKYDUEL_DESKTOP_FILE_VALIDATE)
  add_test(NAME PackageFiles.DesktopEntryIsValid
    COMMAND ${SKYDUEL_DESKTOP_FILE_VALIDATE} ${packaging}/check/skyduel.desktop)
endif()
if(NOT SKYDUEL_APPSTREAMCLI OR NOT SKYDUEL_DESKTOP_FILE_VALIDATE)
  message(STATUS "appstreamcli or desktop-file-validate missing: the package files are not checked"
                 " (scripts/install-deps.sh installs them)")
endif()
