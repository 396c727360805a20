# The headless supervisor and its systemd unit. The unit names the installed program by its full
# path, which is known only when installing (`cmake --install --prefix`, or cpack's /usr), so it is
# written then.
include(GNUInstallDirs)
set(TARNWICK_SYSTEMD_UNIT_DIR lib/systemd/system
    CACHE STRING "Where the systemd unit is installed: below the install prefix, unless absolute")

if(TARGET tarnwickd)
    install(TARGETS tarnwickd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(CODE "
    set(TARNWICKD [[${CMAKE_INSTALL_BINDIR}/tarnwickd]])
    cmake_path(ABSOLUTE_PATH TARNWICKD BASE_DIRECTORY \${CMAKE_INSTALL_PREFIX})
    set(unit_dir [[${TARNWICK_SYSTEMD_UNIT_DIR}]])
    cmake_path(ABSOLUTE_PATH unit_dir BASE_DIRECTORY \${CMAKE_INSTALL_PREFIX})
    set(TEMPLATE [[${PROJECT_SOURCE_DIR}/resources/tarnwickd@.service.in]])
    set(OUTPUT [[${PROJECT_BINARY_DIR}/systemd/tarnwickd@.service]])
    include([[${PROJECT_SOURCE_DIR}/cmake/ConfigureSystemdUnit.cmake]])
    file(INSTALL DESTINATION \${unit_dir} TYPE FILE FILES \${OUTPUT})
")
