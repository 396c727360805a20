# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix).
# Tests run under Wine when it is installed (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(tarnwick_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tarnwick_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tarnwick_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${tarnwick_mingw}-windres)
set(CMAKE_AR ${tarnwick_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${tarnwick_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

# A Windows Qt given with CMAKE_PREFIX_PATH (scripts/build-qt-windows) is searched as a root of its own.
set(CMAKE_FIND_ROOT_PATH /usr/${tarnwick_mingw} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their C and C++ runtimes, so they run from any folder (no DLLs to find).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TARNWICK_WINE NAMES wine64 wine)
if(TARNWICK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNWICK_WINE})
endif()
