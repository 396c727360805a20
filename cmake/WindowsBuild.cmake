# The whole launcher for Windows: cross-built with mingw-w64 against the static Qt that
# scripts/build-qt-windows makes, tested under Wine (scripts/test-windows).
# One static tarnwick.exe (toolchain-mingw64.cmake links with -static), no DLLs beside it.

# Every program in one folder, so the tests find the stand-ins next to themselves.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

include(cmake/CrossGTest.cmake)

# Qt Test programs report through a file: under Wine their standard output, when redirected,
# comes out empty. cmake/RunQtTest.cmake runs one program and prints that file.
set(TARNWICK_QT_TEST_RUNNER ${PROJECT_SOURCE_DIR}/cmake/RunQtTest.cmake)
