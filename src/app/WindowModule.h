#pragma once

#include <QtGlobal>

// The window module's one entry point, found by its name when the program loads the module.
extern "C" Q_DECL_EXPORT int tarnwick_run_window(int argc, char** argv);
using TarnwickRunWindow = int (*)(int argc, char** argv);
inline constexpr char tarnwickRunWindowName[] = "tarnwick_run_window";
