#include "app/ControlCommand.h"
#include "app/OpenWindow.h"

int main(int argc, char* argv[]) {
    // The command line answers before anything of the window is loaded: it works over SSH with no
    // display, and as fast as a bare QtCore program.
    if (const auto code = tw::runControlCommand(argc, argv))
        return *code;
    return tw::openWindow(argc, argv);
}
