/* map_watch [--cwd DIR] [--rss-after-ms N] PROGRAM [ARG...]
 *
 * Starts PROGRAM and measures, from outside, how long it takes until its main window is mapped on
 * the screen: the first top-level window (or window-manager frame) mapped whose tree holds a window
 * of PROGRAM's process (_NET_WM_PID) at least 100 x 100 pixels large. Optionally waits N ms more
 * and reads the program's resident memory. Then ends the program and prints
 *   mapped_ms <milliseconds>
 *   rss_kb <kilobytes>          (only with --rss-after-ms) */
#define _GNU_SOURCE
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

extern char** environ;

/* The monotonic clock keeps the measurement free of wall-clock changes. */
static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    /* On a failed request the atom is XCB_ATOM_NONE, which no window property matches. */
    xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}

static long window_pid(xcb_connection_t* c, xcb_window_t w, xcb_atom_t pid_atom) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, pid_atom, XCB_ATOM_CARDINAL, 0, 1), NULL);
    /* A window without a readable 32-bit _NET_WM_PID gets 0, which never equals a spawned child's
       pid. */
    long pid = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
        pid = (long)*(uint32_t*)xcb_get_property_value(reply);
    free(reply);
    return pid;
}

static int large_enough(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), NULL);
    /* Both sides must reach 100 pixels: a 100 x 99 window does not count. */
    int large = g && g->width >= 100 && g->height >= 100;
    free(g);
    return large;
}

/* Whether `w` or a window below it (two levels: a frame and its client) belongs to `pid`. */
static int holds_main_window(xcb_connection_t* c, xcb_window_t w, long pid, xcb_atom_t pid_atom, int depth) {
    /* The window itself is checked before its children, so a client mapped straight on the root
       matches at depth 0. */
    if (window_pid(c, w, pid_atom) == pid && large_enough(c, w))
        return 1;
    if (depth == 0)
        return 0;
    /* One level down per call: called with 2 from main, it reaches a frame's client and that
       client's children. */
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), NULL);
    int found = 0;
    if (tree) {
        xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
            found = holds_main_window(c, children[i], pid, pid_atom, depth - 1);
        free(tree);
    }
    return found;
}

static long resident_kb(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    /* Stays -1 when the status file cannot be opened or has no VmRSS line. */
    long kb = -1;
    char line[256];
    while (f && fgets(line, sizeof line, f))
        if (sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            break;
    if (f)
        fclose(f);
    return kb;
}

static void end_program(pid_t pid) {
    kill(pid, SIGTERM);
    /* SIGTERM, then 500 checks 10 ms apart (about five seconds) before SIGKILL; both paths reap
       the child. */
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, NULL, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

int main(int argc, char** argv) {
    const char* cwd = NULL;
    int rss_after_ms = -1;
    int first = 1;
    /* Options are read in pairs, so an unknown "--" option skips its value too, and a lone option
       with no value left after it is taken as PROGRAM. */
    while (first + 1 < argc && strncmp(argv[first], "--", 2) == 0) {
        if (strcmp(argv[first], "--cwd") == 0)
            cwd = argv[first + 1];
        else if (strcmp(argv[first], "--rss-after-ms") == 0)
            rss_after_ms = atoi(argv[first + 1]);
        first += 2;
    }
    if (first >= argc) {
        fprintf(stderr, "usage: map_watch [--cwd DIR] [--rss-after-ms N] PROGRAM [ARG...]\n");
        return 2;
    }

    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "map_watch: no X display\n");
        return 1;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pid_atom = intern(c, "_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    /* Substructure notify on the root reports a MapNotify for every window mapped as a child of
       the root. */
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    /* The round trip makes the server apply the mask before the child starts, so a quickly mapped
       window is not missed. */
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL)); /* the mask is in force */

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (cwd)
        posix_spawn_file_actions_addchdir_np(&actions, cwd);
    pid_t pid = 0;
    const double start = now_ms();
    /* posix_spawn takes PROGRAM as a path and does not search PATH. */
    if (posix_spawn(&pid, argv[first], &actions, NULL, argv + first, environ) != 0) {
        fprintf(stderr, "map_watch: cannot start %s\n", argv[first]);
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);

    double mapped = -1;
    xcb_generic_event_t* event;
    while (mapped < 0 && (event = xcb_wait_for_event(c)) != NULL) {
        /* The high bit only marks events sent with SendEvent; masking it lets those count too. */
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const xcb_map_notify_event_t* map = (const xcb_map_notify_event_t*)event;
            /* Only maps reported on the root count, that is top-level windows or window-manager
               frames. */
            if (map->event == root && holds_main_window(c, map->window, pid, pid_atom, 2))
                mapped = now_ms() - start;
        }
        free(event);
        /* Checked after each event, so a child that exits ends the wait once the next event
           arrives. */
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            fprintf(stderr, "map_watch: %s ended before showing a window\n", argv[first]);
            return 1;
        }
    }
    /* A NULL from xcb_wait_for_event means the connection broke before the window was found. */
    if (mapped < 0) {
        fprintf(stderr, "map_watch: lost the X connection\n");
        end_program(pid);
        return 1;
    }
    printf("mapped_ms %.3f\n", mapped);
    if (rss_after_ms >= 0) {
        /* The memory is read while the program still runs, then end_program stops it. */
        usleep((useconds_t)rss_after_ms * 1000);
        printf("rss_kb %ld\n", resident_kb(pid));
    }
    end_program(pid);
    xcb_disconnect(c);
    return 0;
}
