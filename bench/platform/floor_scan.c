/* The floor for one desktop scan: the least work that yields the same facts. One xcb connection;
 * the stacking list (or the root's children), then every title and pid request sent before any
 * reply is read; one read of each /proc/PID/cmdline. Prints the time of each of N scans in ms.
 *
 *   floor_scan [N] */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

/* Returns XCB_ATOM_NONE when the server sends no reply; each call costs one round trip. */
static xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

/* A monotonic clock, so a change of wall time cannot skew a run; e.g. tv_sec 2 and tv_nsec 500000
   give 2000.5 ms. */
static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static size_t sink; /* keeps the work from being optimised away */

/* Requests all 3·n properties before reading any reply, so the round trips overlap instead of
   adding up. */
static void scan_windows(xcb_connection_t* c, xcb_window_t root, xcb_atom_t stacking, xcb_atom_t net_name,
                         xcb_atom_t net_pid) {
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, UINT32_MAX / 4), NULL);
    xcb_query_tree_reply_t* tree = NULL;
    const xcb_window_t* ids = NULL;
    int n = 0;
    /* The value length counts 32-bit items here, so 10 windows give n = 10; an empty, missing or
       non-32-bit stacking list falls back to the root's children. */
    if (list && list->format == 32 && xcb_get_property_value_length(list) > 0) {
        ids = xcb_get_property_value(list);
        n = xcb_get_property_value_length(list) / 4;
    } else {
        tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), NULL);
        if (tree) {
            ids = xcb_query_tree_children(tree);
            n = xcb_query_tree_children_length(tree);
        }
    }
    /* n ? n : 1 keeps the allocation size above zero when there are no windows. */
    xcb_get_property_cookie_t* cookies = malloc(sizeof *cookies * 3 * (size_t)(n ? n : 1));
    for (int i = 0; i < n; ++i) {
        /* Window i owns cookies 3i (_NET_WM_NAME), 3i+1 (WM_NAME) and 3i+2 (_NET_WM_PID); the read
           loop walks them in that same order. */
        cookies[3 * i] = xcb_get_property(c, 0, ids[i], net_name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        cookies[3 * i + 1] =
            xcb_get_property(c, 0, ids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        cookies[3 * i + 2] = xcb_get_property(c, 0, ids[i], net_pid, XCB_ATOM_CARDINAL, 0, 1);
    }
    for (int i = 0; i < 3 * n; ++i) {
        xcb_generic_error_t* e = NULL;
        /* A window gone since the list was read yields an error instead of a reply; both are freed
           and the window adds nothing to sink. */
        xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookies[i], &e);
        if (r)
            sink += (size_t)xcb_get_property_value_length(r);
        free(r);
        free(e);
    }
    free(cookies);
    free(tree);
    free(list);
}

static void scan_processes(void) {
    DIR* proc = opendir("/proc");
    if (!proc)
        return;
    int dfd = dirfd(proc);
    struct dirent* e;
    /* Room for the longest entry name plus "/cmdline" and the terminator. */
    char path[sizeof(((struct dirent*)0)->d_name) + 16];
    char buf[4096];
    while ((e = readdir(proc))) {
        /* Only names starting with 1–9 are pids, which skips ".", ".." and "self". */
        if (e->d_name[0] < '1' || e->d_name[0] > '9')
            continue;
        snprintf(path, sizeof path, "%s/cmdline", e->d_name);
        int fd = openat(dfd, path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        /* One read of at most 4096 bytes; strnlen stops at the first NUL, so only the first
           argument is counted. */
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            sink += strnlen(buf, (size_t)n);
        close(fd);
    }
    closedir(proc);
}

int main(int argc, char** argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 31;
    if (runs < 1)
        runs = 1;
    int screen = 0;
    xcb_connection_t* c = xcb_connect(NULL, &screen);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "floor_scan: cannot connect to the X server\n");
        return 2;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    xcb_window_t root = it.data->root;
    /* Interned once, before timing, so the scans never pay for them. */
    xcb_atom_t stacking = intern(c, "_NET_CLIENT_LIST_STACKING");
    xcb_atom_t net_name = intern(c, "_NET_WM_NAME");
    xcb_atom_t net_pid = intern(c, "_NET_WM_PID");

    double* times = malloc(sizeof *times * (size_t)runs);
    /* The first three scans warm caches and are dropped; scan i = 3 lands in times[0]. */
    for (int i = 0; i < runs + 3; ++i) {
        double start = now_ms();
        scan_windows(c, root, stacking, net_name, net_pid);
        scan_processes();
        if (i >= 3)
            times[i - 3] = now_ms() - start;
    }
    /* Every time, one a line; the caller takes the median. */
    for (int i = 0; i < runs; ++i)
        printf("%.3f\n", times[i]);
    /* Goes to stderr so stdout carries only the times the caller parses. */
    fprintf(stderr, "floor_scan: %zu bytes seen\n", sink);
    free(times);
    xcb_disconnect(c);
    return 0;
}
