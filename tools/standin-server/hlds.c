/* Stand-in for the dedicated server, built as hlds.exe.
 *
 * It records how it was started (see standin_log.h), then shows exactly one top-level window
 * titled "HLDS stand-in" that carries its pid in _NET_WM_PID, answers A2S_INFO queries on its
 * -port (standin_a2s.h), and runs until it is killed or its window is closed. The record is written
 * before the window exists, so whoever sees the window can read the record. Options:
 * standin_options.h. */
#define _GNU_SOURCE
#include "standin_os.h"
#include "standin_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char title[] = "HLDS stand-in";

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
    XMapWindow(dpy, w);
    XFlush(dpy);
    return w;
}

/* True when the window was closed (or the display went away). */
static int window_closed(Display* dpy) {
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == ClientMessage && ev.xclient.message_type == protocols &&
            (Atom)ev.xclient.data.l[0] == del)
            return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    long long start = standin_now_ms();
    struct standin_a2s* a2s = NULL;
    if (standin_server_begin(argc, argv, &a2s) != 0)
        return 1;
    struct standin_deadlines due = standin_deadlines_from(start, 1);

    Display* dpy = NULL;
    if (due.window_at >= 0) {
        dpy = XOpenDisplay(NULL);
        if (!dpy) {
            fprintf(stderr, "hlds.exe: cannot open display\n");
            standin_a2s_close(a2s);
            return 2;
        }
    }
    int status = -1;
    while (status < 0) {
        if (dpy && window_closed(dpy))
            break;
        long long now = standin_now_ms();
        if (standin_due_to_end(&due, now)) {
            status = 0;
            break;
        }
        if (standin_window_due(&due, now))
            create_window(dpy);
        struct pollfd fds[2];
        nfds_t count = 0;
        if (dpy)
            fds[count++] = (struct pollfd){ConnectionNumber(dpy), POLLIN, 0};
        if (a2s)
            fds[count++] = (struct pollfd){(int)standin_a2s_socket(a2s), POLLIN, 0};
        if (poll(fds, count, (int)standin_wait_ms(&due, now)) < 0 && errno != EINTR)
            status = 3;
        for (nfds_t i = 0; i < count && status < 0; ++i) {
            if (dpy && fds[i].fd == ConnectionNumber(dpy) && (fds[i].revents & (POLLHUP | POLLERR)))
                status = 0;
            else if (a2s && fds[i].fd == (int)standin_a2s_socket(a2s) && (fds[i].revents & POLLIN))
                standin_a2s_answer(a2s);
        }
    }
    standin_a2s_close(a2s);
    if (dpy)
        XCloseDisplay(dpy);
    return status < 0 ? 0 : status;
}
