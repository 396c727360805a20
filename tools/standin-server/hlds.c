/* Stand-in for the dedicated server, built as hlds.exe.
 *
 * It records how it was started (see standin_log.h), then shows exactly one top-level window
 * titled "HLDS stand-in" that carries its pid in _NET_WM_PID, and runs until it is killed or its
 * window is closed. The record is written before the window exists, so whoever sees the window can
 * read the record.
 *
 *   TARNWICK_STANDIN_LOG=file            where the start record is appended
 *   TARNWICK_STANDIN_EXIT_AFTER_MS=n     ends normally (status 0) n ms after start
 *   TARNWICK_STANDIN_CRASH_AFTER_MS=n    aborts n ms after start */
#define _GNU_SOURCE
#include "standin_log.h"
#include "standin_options.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static const char title[] = "HLDS stand-in";

static long long now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* The deadline for an option given in milliseconds, or -1 when the option is not set. */
static long long deadline_from(const char* name, long long start) {
    long long ms = standin_option_ms(name);
    return ms < 0 ? -1 : start + ms;
}

static void crash(void) {
    /* A crash, but no core file left in the server's folder. */
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    abort();
}

static Window create_window(Display* dpy) {
    int screen = DefaultScreen(dpy);
    Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, 480, 160, 0, BlackPixel(dpy, screen),
                                   WhitePixel(dpy, screen));
    XStoreName(dpy, w, title);
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    (const unsigned char*)title, (int)strlen(title));
    long pid = (long)getpid();
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)&pid, 1);
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    XChangeProperty(dpy, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace, (const unsigned char*)host,
                    (int)strlen(host));
    XClassHint hint = {"standin", "Standin"};
    XSetClassHint(dpy, w, &hint);
    Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, w, &del, 1);
    return w;
}

int main(int argc, char** argv) {
    long long start = now_ms();
    if (standin_log_start(argc, argv) != 0)
        return 1;
    long long exit_at = deadline_from("TARNWICK_STANDIN_EXIT_AFTER_MS", start);
    long long crash_at = deadline_from("TARNWICK_STANDIN_CRASH_AFTER_MS", start);

    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "hlds.exe: cannot open display\n");
        return 2;
    }
    Window w = create_window(dpy);
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XMapWindow(dpy, w);
    XFlush(dpy);

    for (;;) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == protocols &&
                (Atom)ev.xclient.data.l[0] == del) {
                XCloseDisplay(dpy);
                return 0;
            }
        }
        long long now = now_ms();
        if (crash_at >= 0 && now >= crash_at)
            crash();
        if (exit_at >= 0 && now >= exit_at) {
            XCloseDisplay(dpy);
            return 0;
        }
        long long next = crash_at >= 0 && (exit_at < 0 || crash_at < exit_at) ? crash_at : exit_at;
        int timeout = next < 0 ? -1 : (int)(next - now > 60000 ? 60000 : next - now);
        struct pollfd pfd = {ConnectionNumber(dpy), POLLIN, 0};
        if (poll(&pfd, 1, timeout) < 0 && errno != EINTR)
            return 3;
        if (pfd.revents & (POLLHUP | POLLERR)) {
            XCloseDisplay(dpy);
            return 0;
        }
    }
}
