#pragma once

namespace tw {

// Opens the launcher's window and runs it to its end; gives the program's exit status. Where the
// window lives in a module of its own, the module is loaded first, so a program that only answers
// the command line never loads the window's libraries.
int openWindow(int argc, char** argv);

} // namespace tw
