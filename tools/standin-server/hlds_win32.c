/* Stand-in for the dedicated server on Windows, built as hlds.exe.
 *
 * It records how it was started (see standin_log.h: its command line as CommandLineToArgvW splits
 * it, and its working directory), then shows exactly one top-level window titled "HLDS stand-in",
 * shown as its starter asked (STARTUPINFO.wShowWindow), and runs until it is terminated or its
 * window is closed. The record is written before the window exists, so whoever sees the window can
 * read the record.
 *
 *   TARNWICK_STANDIN_LOG=file            where the start record is appended
 *   TARNWICK_STANDIN_EXIT_AFTER_MS=n     ends normally (exit code 0) n ms after start
 *   TARNWICK_STANDIN_CRASH_AFTER_MS=n    ends abruptly (exit code 3, as abort gives) n ms after start */
#include "standin_log.h"
#include "standin_options.h"
#include "standin_win32.h"

#include <windows.h>

enum { exit_timer = 1, crash_timer = 2 };

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_TIMER && wparam == crash_timer)
        TerminateProcess(GetCurrentProcess(), 3); /* no clean-up, no message box, no debugger */
    if (message == WM_TIMER && wparam == exit_timer)
        DestroyWindow(window);
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wparam, lparam);
}

static void arm(HWND window, UINT_PTR timer, const char* option) {
    long long ms = standin_option_ms(option);
    if (ms >= 0)
        SetTimer(window, timer, ms > USER_TIMER_MAXIMUM ? USER_TIMER_MAXIMUM : (UINT)ms, NULL);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)previous;
    (void)commandLine;
    int argc = 0;
    char** argv = standin_utf8_argv(&argc);
    int logged = argv ? standin_log_start(argc, argv) : -1;
    standin_free_argv(argv);
    if (logged != 0)
        return 1;

    WNDCLASSW windowClass = {0};
    windowClass.lpfnWndProc = window_proc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(NULL, MAKEINTRESOURCEW(32512)); /* IDC_ARROW */
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"TarnwickStandinServer";
    if (!RegisterClassW(&windowClass))
        return 2;
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"HLDS stand-in", WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 480, 160, NULL, NULL, instance, NULL);
    if (!window)
        return 2;
    arm(window, exit_timer, "TARNWICK_STANDIN_EXIT_AFTER_MS");
    arm(window, crash_timer, "TARNWICK_STANDIN_CRASH_AFTER_MS");
    ShowWindow(window, show);

    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
