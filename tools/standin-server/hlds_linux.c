/* Stand-in for the native Linux dedicated server, built as hlds_linux: a console program with no
 * window and no display. It records how it was started (standin_log.h; the record holds
 * LD_LIBRARY_PATH), prints a few lines to standard output, answers A2S_INFO queries on its -port
 * (standin_a2s.h), and runs until it is killed. Options: standin_options.h. */
#define _GNU_SOURCE
#include "standin_a2s.h"
#include "standin_console.h"
#include "standin_log.h"
#include "standin_options.h"
#include "standin_os.h"

#include <errno.h>
#include <poll.h>

int main(int argc, char** argv) {
    long long start = standin_now_ms();
    if (standin_log_start(argc, argv) != 0)
        return 1;
    if (standin_option_set("TARNWICK_STANDIN_EXIT_AT_ONCE"))
        return 1;
    long long exit_at = standin_option_deadline("TARNWICK_STANDIN_EXIT_AFTER_MS", start);
    long long crash_at = standin_option_deadline("TARNWICK_STANDIN_CRASH_AFTER_MS", start);
    struct standin_a2s* a2s = standin_a2s_open(argc, argv);
    standin_print_start(argc, argv);

    for (;;) {
        long long now = standin_now_ms();
        if (crash_at >= 0 && now >= crash_at)
            standin_crash();
        if (exit_at >= 0 && now >= exit_at)
            break;
        long long next = standin_earliest(crash_at, exit_at);
        int timeout = next < 0 ? -1 : (int)(next - now > 60000 ? 60000 : next - now);
        struct pollfd fd = {a2s ? (int)standin_a2s_socket(a2s) : -1, POLLIN, 0};
        if (poll(&fd, 1, timeout) < 0 && errno != EINTR)
            break;
        if (a2s && (fd.revents & POLLIN))
            standin_a2s_answer(a2s);
    }
    standin_a2s_close(a2s);
    return 0;
}
