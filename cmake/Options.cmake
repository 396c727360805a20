# Compile flags shared by every target of the project, carried by one INTERFACE target.
option(TARNWICK_WERROR "Treat compiler warnings as errors" OFF)
option(TARNWICK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(tarnwick_options INTERFACE)
target_compile_features(tarnwick_options INTERFACE cxx_std_20)
# Qt habits: every text from a char array says how it is encoded, a + b of strings builds once,
# a connection never narrows a signal's value, and nothing Qt 6.4 already calls deprecated is used.
target_compile_definitions(tarnwick_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_USE_QSTRINGBUILDER
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)
if(MSVC)
    target_compile_options(tarnwick_options INTERFACE /W4 /permissive- /utf-8)
    if(TARNWICK_WERROR)
        target_compile_options(tarnwick_options INTERFACE /WX)
    endif()
    if(TARNWICK_SANITIZE)
        target_compile_options(tarnwick_options INTERFACE /fsanitize=address)
    endif()
else()
    target_compile_options(tarnwick_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                      -Wold-style-cast -Wcast-align -Woverloaded-virtual)
    if(TARNWICK_WERROR)
        target_compile_options(tarnwick_options INTERFACE -Werror)
    endif()
    if(TARNWICK_SANITIZE)
        target_compile_options(tarnwick_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                          -fno-sanitize-recover=undefined)
        target_link_options(tarnwick_options INTERFACE -fsanitize=address,undefined)
    endif()
endif()

# Plain C targets (the stand-in server) get the same strictness.
add_library(tarnwick_c_options INTERFACE)
if(MSVC)
    target_compile_options(tarnwick_c_options INTERFACE /W4 $<$<BOOL:${TARNWICK_WERROR}>:/WX>)
else()
    target_compile_options(tarnwick_c_options INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${TARNWICK_WERROR}>:-Werror>)
endif()
