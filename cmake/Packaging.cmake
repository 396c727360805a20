# The Debian package: `cpack -G DEB` in the build folder gives tarnwick_<version>_<arch>.deb with
# everything the install rules place (the launcher and its desktop entry and icons, the headless
# supervisor and its systemd unit), installed below /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "The Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "The Tarnwick developers <tarnwick@tarnwick.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop launcher for a Half-Life dedicated server")
# Debian shows the description in 80 columns: each line stays within them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Edits the server's game variables, map rotation and message of the day,\n"
    "starts and stops the server, keeps it up, runs it on a weekly schedule and\n"
    "hides in the system tray. tarnwickd runs the server without a desktop, as\n"
    "the systemd service tarnwickd@USER.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# the launcher administers a game's network server; it is no game itself
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# installed programs carry no debugging symbols
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TARNWICK_WEBSITE}")
# A running systemd reloads its units after the package's unit is installed, changed or removed.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/resources/debian/postinst
                                       ${PROJECT_SOURCE_DIR}/resources/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The libraries the binary links decide the dependencies; without dpkg-shlibdeps they are listed.
find_program(TARNWICK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TARNWICK_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
           "libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), "
           "libxcb1, libstdc++6, libc6")
endif()
if(NOT WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake)
endif()
include(CPack)
