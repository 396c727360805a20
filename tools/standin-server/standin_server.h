/* What every server stand-in (hlds.exe on each system, hlds_linux) does the same way: its start,
 * and the deadlines its options set (standin_options.h). */
#pragma once

#include "standin_a2s.h"

/* Writes the start record (standin_log.h); then, unless TARNWICK_STANDIN_EXIT_AT_ONCE asks it to
 * end there, opens the A2S_INFO responder into `a2s` (NULL without one) and prints the first lines
 * (standin_console.h). Nonzero when the stand-in is to end at once, with status 1. */
int standin_server_begin(int argc, char** argv, struct standin_a2s** a2s);

/* When each thing falls due, on the clock of standin_now_ms; -1 for never. */
struct standin_deadlines {
    long long exit_at;   /* ends normally (status 0) */
    long long crash_at;  /* ends abruptly */
    long long window_at; /* shows its window; set to -1 once it is shown */
    long long owner_pid; /* ends normally once this process is gone; -1 for none */
};

/* The deadlines counted from `start`; a stand-in without a window passes `with_window` 0. */
struct standin_deadlines standin_deadlines_from(long long start, int with_window);

/* At `now`: crashes when the crash is due (and does not return); true when it is time to end (its
 * time has come, or its owner is gone). */
int standin_due_to_end(const struct standin_deadlines* due, long long now);

/* True once, at the first `now` at or after the window's deadline. */
int standin_window_due(struct standin_deadlines* due, long long now);

/* How long to wait from `now` for the next deadline, in milliseconds: at most a minute (a second
 * while an owner is watched), or -1 when nothing falls due. */
long long standin_wait_ms(const struct standin_deadlines* due, long long now);
