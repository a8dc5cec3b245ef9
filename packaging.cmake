# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Installing and packaging: the program, its manual page, menu entry, AppStream data and icons;
# a Debian package whose library dependencies come from the binary itself (dpkg-shlibdeps) and
# that lintian accepts.
include(GNUInstallDirs)
install(TARGETS varnex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped as Debian strips its own programs (dh_strip), without the compilers' names either.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/varnex\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
install(FILES app/varnex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES app/example.varnex.panel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES window/icons/varnex.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
install(FILES window/icons/varnex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Rendered from varnex.svg by scripts/icons.sh.
foreach(size 48 64 128)
    install(FILES window/icons/varnex-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME varnex.png)
endforeach()

# Debian wants the manual page and the changelog compressed, without a name or time stamp in the
# gzip header so that the package is reproducible.
set(compressed ${CMAKE_CURRENT_BINARY_DIR}/compressed)
add_custom_command(
    OUTPUT ${compressed}/varnex.1.gz ${compressed}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/docs/varnex.1 > ${compressed}/varnex.1.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${compressed}/changelog.gz
    DEPENDS docs/varnex.1 packaging/changelog
    VERBATIM)
add_custom_target(varnex_docs ALL DEPENDS ${compressed}/varnex.1.gz ${compressed}/changelog.gz)
install(FILES ${compressed}/varnex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The copyright file in Debian's machine-readable form, with the licence from LICENSE.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
file(READ LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright "${license}")
set(copyright ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*Copyright \\(c\\)[^\n]*\n\n" "" license "${license}")
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license " ${license}")
configure_file(packaging/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
install(FILES ${compressed}/changelog.gz ${CMAKE_CURRENT_BINARY_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnex)
set(CPACK_PACKAGE_VENDOR "VARNEX")
set(CPACK_PACKAGE_CONTACT "support@varnex.example")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VARNEX maintainers <support@varnex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control panel for a two-relay ESP8266 Wi-Fi board")
# The long description, in lines short enough for a terminal; CPack puts the summary above it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Type the board's address and press a button: the panel sends the board one"
    "short text command as one UDP datagram, from local port 7777 to port 7777 of"
    "the board, and shows the board's latest reply in the window."
    ""
    "Relay 1 and relay 2 each have an on and an off button; a fifth command asks"
    "the board for all its readings. The panel keeps no settings and remembers"
    "nothing between runs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack would name the build machine's architecture; a cross build's is the one it builds for.
if(VARNEX_DEB_ARCH)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VARNEX_DEB_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugin at run time, which no linker sees; with Qt's Wayland plugin the
# panel runs natively on Wayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, qt6-wayland")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# A umask that keeps others out reaches neither the package's folders nor its archive members.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/folders.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/archive-modes.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Every time in the package is the commit's, read as the package is made (see there).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/package-time.cmake)
set(CPACK_VARNEX_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)
