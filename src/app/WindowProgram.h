#pragma once

namespace tw {

// The launcher's window: builds the application, the main window on the launcher folder and the
// quit rules, and runs until the window ends; gives the program's exit status.
int runWindowProgram(int argc, char** argv);

} // namespace tw
