# GoogleTest for the platform tests of a cross build: Debian's source package, built with the
# cross compiler (the host's libgtest cannot be linked into Windows programs).
if(CMAKE_CROSSCOMPILING)
    set(TARNWICK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${TARNWICK_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
