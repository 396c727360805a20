/* Stand-in for the dedicated server on Windows, built as hlds.exe.
 *
 * It records how it was started (see standin_log.h: its command line as CommandLineToArgvW splits
 * it, and its working directory), then shows exactly one top-level window titled "HLDS stand-in",
 * shown as its starter asked (STARTUPINFO.wShowWindow), answers A2S_INFO queries on its -port
 * (standin_a2s.h), and runs until it is terminated or its window is closed (WM_CLOSE). The record
 * is written before the window exists, so whoever sees the window can read the record. Options:
 * standin_options.h (a crash ends it with exit code 3, as abort gives). */
#include "standin_os.h"
#include "standin_server.h"
#include "standin_win32.h"

#include <winsock2.h>
// needs winsock2.h first
#include <windows.h>

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wparam, lparam);
}

static HWND create_window(HINSTANCE instance, int show) {
    WNDCLASSW windowClass = {0};
    windowClass.lpfnWndProc = window_proc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(NULL, MAKEINTRESOURCEW(32512)); /* IDC_ARROW */
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"TarnwickStandinServer";
    if (!RegisterClassW(&windowClass))
        return NULL;
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"HLDS stand-in", WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 480, 160, NULL, NULL, instance, NULL);
    if (window)
        ShowWindow(window, show);
    return window;
}

/* Handles the waiting messages; false once the window has been closed. */
static int handle_messages(void) {
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            return 0;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 1;
}

/* The event that is set when a query arrives, or NULL without a responder. */
static HANDLE query_event(struct standin_a2s* a2s) {
    if (!a2s)
        return NULL;
    WSAEVENT event = WSACreateEvent();
    if (event != WSA_INVALID_EVENT && WSAEventSelect((SOCKET)standin_a2s_socket(a2s), event, FD_READ) == 0)
        return event;
    if (event != WSA_INVALID_EVENT)
        WSACloseEvent(event);
    return NULL;
}

static int run(HINSTANCE instance, int show, struct standin_a2s* a2s, long long start) {
    struct standin_deadlines due = standin_deadlines_from(start, 1);
    HANDLE event = query_event(a2s);
    int status = -1;
    while (status < 0) {
        long long now = standin_now_ms();
        if (standin_due_to_end(&due, now)) {
            status = 0;
            break;
        }
        if (standin_window_due(&due, now) && !create_window(instance, show)) {
            status = 2;
            break;
        }
        long long wait = standin_wait_ms(&due, now);
        DWORD timeout = wait < 0 ? INFINITE : (DWORD)wait;
        DWORD woken = MsgWaitForMultipleObjects(event ? 1 : 0, &event, FALSE, timeout, QS_ALLINPUT);
        if (event && woken == WAIT_OBJECT_0) {
            WSAResetEvent(event);
            standin_a2s_answer(a2s);
        }
        if (!handle_messages())
            status = 0;
    }
    if (event)
        WSACloseEvent(event);
    return status;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)previous;
    (void)commandLine;
    long long start = standin_now_ms();
    int argc = 0;
    char** argv = standin_utf8_argv(&argc);
    struct standin_a2s* a2s = NULL;
    int ended = argv ? standin_server_begin(argc, argv, &a2s) : 1;
    standin_free_argv(argv);
    if (ended)
        return 1;
    int status = run(instance, show, a2s, start);
    standin_a2s_close(a2s);
    return status;
}
