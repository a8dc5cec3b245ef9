# Installing and packaging: the program, its menu entry and its icons; a Debian package whose
# library dependencies come from the binary itself (dpkg-shlibdeps).
include(GNUInstallDirs)
install(TARGETS varnex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES app/varnex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES window/icons/varnex.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
install(FILES window/icons/varnex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnex)
set(CPACK_PACKAGE_VENDOR "VARNEX")
set(CPACK_PACKAGE_CONTACT "support@varnex.example")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control panel for a two-relay ESP8266 Wi-Fi board")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Control panel for a two-relay ESP8266 Wi-Fi board\n Sends the board its relay commands over UDP port 7777 and shows its replies.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugin at run time, which no linker sees.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
