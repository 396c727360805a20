#include "app/OpenWindow.h"
#include "app/WindowProgram.h"

namespace tw {

// One program holds everything (the static Windows build): the window is simply called.
int openWindow(int argc, char** argv) {
    return runWindowProgram(argc, argv);
}

} // namespace tw
