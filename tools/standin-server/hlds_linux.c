/* Stand-in for the native Linux dedicated server, built as hlds_linux: a console program with no
 * window and no display. It records how it was started (standin_log.h; the record holds
 * LD_LIBRARY_PATH), prints a few lines to standard output, answers A2S_INFO queries on its -port
 * (standin_a2s.h), and runs until it is killed. Options: standin_options.h.
 *
 * Each line on its standard input is a console command (standin_game.h): it is echoed to standard
 * output as "Console command: <command>", followed by its answer. */
#define _GNU_SOURCE
#include "standin_game.h"
#include "standin_os.h"
#include "standin_server.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char* signal_log;
static char term_note[48];
static size_t term_note_size;

/* Notes the request, then ends by it as it would have without the note (SA_RESETHAND restores the
 * default action; the signal raised again is delivered when the handler returns). */
static void note_term(int signal_number) {
    int fd = open(signal_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ssize_t written = write(fd, term_note, term_note_size);
        (void)written;
        close(fd);
    }
    raise(signal_number);
}

/* TARNWICK_STANDIN_SIGNAL_LOG (standin_options.h): a polite request to end is noted there. */
static void note_polite_end(void) {
    signal_log = getenv("TARNWICK_STANDIN_SIGNAL_LOG");
    if (!signal_log || !*signal_log)
        return;
    snprintf(term_note, sizeof term_note, "SIGTERM %lld\n", standin_pid());
    term_note_size = strlen(term_note);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = note_term;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, NULL);
}

/* Runs the whole lines waiting on standard input; false once it has ended. */
static int read_commands(void) {
    static char pending[4096];
    static size_t size;
    ssize_t n = read(STDIN_FILENO, pending + size, sizeof pending - 1 - size);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    if (n == 0)
        return 0;
    size += (size_t)n;
    char* start = pending;
    char* end;
    while ((end = memchr(start, '\n', size - (size_t)(start - pending))) != NULL) {
        *end = '\0';
        if (end > start && end[-1] == '\r')
            end[-1] = '\0';
        static struct standin_text reply;
        reply.size = 0;
        standin_game_command("stdin", start, &reply);
        printf("Console command: %s\n%.*s", start, (int)reply.size, reply.data);
        fflush(stdout);
        start = end + 1;
    }
    size -= (size_t)(start - pending);
    memmove(pending, start, size);
    if (size == sizeof pending - 1)
        size = 0; /* a line too long for a console: dropped */
    return 1;
}

int main(int argc, char** argv) {
    long long start = standin_now_ms();
    note_polite_end();
    struct standin_a2s* a2s = NULL;
    if (standin_server_begin(argc, argv, &a2s) != 0)
        return 1;
    struct standin_deadlines due = standin_deadlines_from(start, 0);
    int input_open = 1;
    for (;;) {
        long long now = standin_now_ms();
        if (standin_due_to_end(&due, now))
            break;
        struct pollfd fds[2] = {{a2s ? (int)standin_a2s_socket(a2s) : -1, POLLIN, 0},
                                {input_open ? STDIN_FILENO : -1, POLLIN, 0}};
        if (poll(fds, 2, (int)standin_wait_ms(&due, now)) < 0 && errno != EINTR)
            break;
        if (a2s && (fds[0].revents & POLLIN))
            standin_a2s_answer(a2s);
        if (input_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            input_open = read_commands();
    }
    standin_a2s_close(a2s);
    return 0;
}
