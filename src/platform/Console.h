#pragma once
// The console of a program that is started from a command prompt. No Qt.

namespace tw::platform {

// Lets a window program answer on the console it was started from: on Windows a program built for
// the window subsystem has no standard output of its own, so when it has none it attaches to the
// console of the program that started it (the command prompt). Output that is redirected to a file
// or a pipe is kept. Nothing to do elsewhere.
void useParentConsole();

} // namespace tw::platform
