/* The stand-in programs' options, given through the environment.
 *
 *   TARNWICK_STANDIN_LOG=file              where the start record is appended (standin_log.h)
 *   TARNWICK_STANDIN_EXIT_AFTER_MS=n       ends normally (status 0) n ms after start
 *   TARNWICK_STANDIN_CRASH_AFTER_MS=n      ends abruptly n ms after start
 *   TARNWICK_STANDIN_EXIT_AT_ONCE=1        ends (status 1) right after writing its start record
 *   TARNWICK_STANDIN_WINDOW_AFTER_MS=n     shows its window only n ms after start (the record is
 *                                          written first)
 *   TARNWICK_STANDIN_NO_WINDOW=1           runs with no window at all (needs no display)
 *   TARNWICK_STANDIN_PRINT_LINES=n         prints n numbered lines to standard output at once (a
 *                                          fast writer), then settles (standin_console.h)
 *   TARNWICK_STANDIN_SIGNAL_LOG=file       hlds_linux only: a polite request to end (SIGTERM) appends
 *                                          "SIGTERM <pid>" there, then ends the stand-in as before
 *   TARNWICK_STANDIN_PLAYERS=n             n players are connected (standin_game.h)
 *   TARNWICK_STANDIN_COMMAND_LOG=file      each console command is appended there as "rcon <command>"
 *                                          or "stdin <command>"
 *   TARNWICK_STANDIN_RCON_PASSWORD=text    the remote console's password (standin_rcon.h)
 *   TARNWICK_STANDIN_RCON=mode             wrong-challenge, bad-password, banned or silent
 *   TARNWICK_STANDIN_SPLIT_BYTES=n         replies longer than n bytes go in several datagrams
 *   TARNWICK_STANDIN_DUPLICATE=1           every player or rules reply is sent twice
 *   TARNWICK_STANDIN_OWNER_PID=pid         ends normally within a second of that process's end (a
 *                                          test's, so a test killed midway leaves no server behind)
 *
 * Every server stand-in (hlds.exe on each system, hlds_linux) answers the A2S_INFO query on UDP
 * 127.0.0.1:<its -port argument> (standin_a2s.h), so a test can make it stop answering with
 * SIGSTOP. The start record holds LD_LIBRARY_PATH and every TARNWICK_* variable it was given. */
#pragma once

/* The value of the option `name` (e.g. "TARNWICK_STANDIN_EXIT_AFTER_MS"), or -1 when it is not set.
 * A value that is not a number of milliseconds is reported on stderr and taken as not set. */
long long standin_option_ms(const char* name);

/* True when the switch `name` (e.g. "TARNWICK_STANDIN_NO_WINDOW") is set to anything but "" or "0". */
int standin_option_set(const char* name);

/* The time (on the clock `start` is read from) at which the option `name` given in milliseconds
 * falls due, or -1 when it is not set. */
long long standin_option_deadline(const char* name, long long start);

/* The earlier of two deadlines, where -1 means none. */
long long standin_earliest(long long a, long long b);

/* When a server stand-in shows its window (TARNWICK_STANDIN_WINDOW_AFTER_MS, else at `start`), or
 * -1 for none (TARNWICK_STANDIN_NO_WINDOW). */
long long standin_window_deadline(long long start);

/* The argument after the argument `name` (e.g. "-port"), or `fallback` when there is none. */
const char* standin_argument(int argc, char** argv, const char* name, const char* fallback);
