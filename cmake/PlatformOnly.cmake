# TARNWICK_PLATFORM_ONLY: the platform layer, the stand-in programs and the platform tests, without
# Qt. This is what is built for Windows (cmake/toolchain-mingw64.cmake) and tested under Wine.
enable_testing()

# Every program in one folder, so the tests find the stand-ins next to themselves.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

if(CMAKE_CROSSCOMPILING)
    # GoogleTest from Debian's source package, built with the cross compiler.
    set(TARNWICK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${TARNWICK_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

add_subdirectory(src/platform)
add_subdirectory(tools/standin-server)
add_subdirectory(tests/platform)
