# What a Debian system expects of an installed package besides its programs: a manual page for each
# program, and the copyright and changelog files in /usr/share/doc/tarnwick. Pages and changelog are
# compressed as Debian does (gzip -9n: no name, no time stamp).
include(GNUInstallDirs)
find_program(TARNWICK_GZIP gzip REQUIRED)
set(docs ${PROJECT_BINARY_DIR}/debian-docs)
set(compressed)
foreach(page tarnwick.1 tarnwickd.1)
    configure_file(${PROJECT_SOURCE_DIR}/resources/man/${page} ${docs}/${page} @ONLY)
    list(APPEND compressed ${page})
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${docs}/changelog @ONLY)
list(APPEND compressed changelog)

set(outputs)
foreach(file ${compressed})
    add_custom_command(OUTPUT ${docs}/${file}.gz
                       COMMAND ${TARNWICK_GZIP} -9n -c ${docs}/${file} > ${docs}/${file}.gz
                       DEPENDS ${docs}/${file} VERBATIM)
    list(APPEND outputs ${docs}/${file}.gz)
endforeach()
add_custom_target(tarnwick_debian_docs ALL DEPENDS ${outputs})

install(FILES ${docs}/tarnwick.1.gz ${docs}/tarnwickd.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${docs}/changelog.gz ${PROJECT_SOURCE_DIR}/resources/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarnwick)
