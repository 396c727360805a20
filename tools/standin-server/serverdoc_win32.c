/* Stand-in for the crash-restart tool on Windows: records how it was started and ends. */
#include "standin_log.h"
#include "standin_win32.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    int argc = 0;
    char** argv = standin_utf8_argv(&argc);
    int logged = argv ? standin_log_start(argc, argv) : -1;
    standin_free_argv(argv);
    return logged == 0 ? 0 : 1;
}
