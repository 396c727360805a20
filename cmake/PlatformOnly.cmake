# TARNWICK_PLATFORM_ONLY: the platform layer, the stand-in programs and the platform tests, without
# Qt. Builds for Windows (cmake/toolchain-mingw64.cmake) also where no Windows Qt is at hand.
enable_testing()

# Every program in one folder, so the tests find the stand-ins next to themselves.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

include(cmake/CrossGTest.cmake)

add_subdirectory(src/platform)
add_subdirectory(tools/standin-server)
add_subdirectory(tools/steamcmd-standin)
add_subdirectory(tests/platform)
