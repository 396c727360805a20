/* Stand-in for the native Linux dedicated server, built as hlds_linux: a console program with no
 * window and no display. It records how it was started (standin_log.h; the record holds
 * LD_LIBRARY_PATH), prints a few lines to standard output, answers A2S_INFO queries on its -port
 * (standin_a2s.h), and runs until it is killed. Options: standin_options.h. */
#define _GNU_SOURCE
#include "standin_os.h"
#include "standin_server.h"

#include <errno.h>
#include <poll.h>

int main(int argc, char** argv) {
    long long start = standin_now_ms();
    struct standin_a2s* a2s = NULL;
    if (standin_server_begin(argc, argv, &a2s) != 0)
        return 1;
    struct standin_deadlines due = standin_deadlines_from(start, 0);
    for (;;) {
        long long now = standin_now_ms();
        if (standin_due_to_end(&due, now))
            break;
        struct pollfd fd = {a2s ? (int)standin_a2s_socket(a2s) : -1, POLLIN, 0};
        if (poll(&fd, 1, (int)standin_wait_ms(&due, now)) < 0 && errno != EINTR)
            break;
        if (a2s && (fd.revents & POLLIN))
            standin_a2s_answer(a2s);
    }
    standin_a2s_close(a2s);
    return 0;
}
