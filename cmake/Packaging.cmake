# The Debian package: `cpack -G DEB` in the build folder gives tarnwick_<version>_<arch>.deb with
# everything the install rules place (the launcher and its desktop entry and icons, the headless
# supervisor and its systemd unit), installed below /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "The Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "The Tarnwick developers <tarnwick@tarnwick.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop launcher for a Half-Life dedicated server")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Edits the server's game variables, map rotation and message of the day, starts and stops the\n"
    "server, keeps it up, runs it on a weekly schedule and hides in the system tray. tarnwickd runs\n"
    "the server without a desktop, as the systemd service tarnwickd@USER.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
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
include(CPack)
