#include "standin_server.h"

#include "standin_console.h"
#include "standin_game.h"
#include "standin_log.h"
#include "standin_options.h"
#include "standin_os.h"

int standin_server_begin(int argc, char** argv, struct standin_a2s** a2s) {
    *a2s = NULL;
    /* On either condition the function returns before game setup, so `*a2s` stays NULL. */
    if (standin_log_start(argc, argv) != 0 || standin_option_set("TARNWICK_STANDIN_EXIT_AT_ONCE"))
        return 1;
    standin_game_setup(argc, argv);
    *a2s = standin_a2s_open(argc, argv);
    standin_print_start(argc, argv);
    return 0;
}

struct standin_deadlines standin_deadlines_from(long long start, int with_window) {
    struct standin_deadlines due;
    due.exit_at = standin_option_deadline("TARNWICK_STANDIN_EXIT_AFTER_MS", start);
    due.crash_at = standin_option_deadline("TARNWICK_STANDIN_CRASH_AFTER_MS", start);
    due.window_at = with_window ? standin_window_deadline(start) : -1;
    due.owner_pid = standin_option_ms("TARNWICK_STANDIN_OWNER_PID");
    return due;
}

int standin_due_to_end(const struct standin_deadlines* due, long long now) {
    /* The crash is checked before the exit, so a crash and an exit due at the same moment end in
       the crash. */
    if (due->crash_at >= 0 && now >= due->crash_at)
        standin_crash();
    return (due->exit_at >= 0 && now >= due->exit_at) ||
           (due->owner_pid > 0 && !standin_process_alive(due->owner_pid));
}

int standin_window_due(struct standin_deadlines* due, long long now) {
    if (due->window_at < 0 || now < due->window_at)
        return 0;
    due->window_at = -1;
    return 1;
}

long long standin_wait_ms(const struct standin_deadlines* due, long long now) {
    long long next = standin_earliest(standin_earliest(due->crash_at, due->exit_at), due->window_at);
    /* Watching an owner forces a wake-up within a second so that its exit is noticed. */
    if (due->owner_pid > 0)
        next = standin_earliest(next, now + 1000);
    if (next < 0)
        return -1;
    /* For example, a deadline 5000 ms ahead gives 5000, one 90000 ms ahead gives 60000, and one
       already past gives 0. */
    return next - now > 60000 ? 60000 : next < now ? 0 : next - now;
}
