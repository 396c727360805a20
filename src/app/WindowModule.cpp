// The window as a module of its own, loaded by the tarnwick program when it opens the window.
#include "app/WindowModule.h"

#include "app/WindowProgram.h"

int tarnwick_run_window(int argc, char** argv) {
    return tw::runWindowProgram(argc, argv);
}
