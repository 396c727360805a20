/*
 * Answers remote-console requests that arrive on the query port. Each request is matched by its
 * prefix as either a challenge request or a command. A misbehaviour mode, read from the
 * environment on every call, may silence the request or refuse it before any check. A command's
 * payload is copied into a writable buffer, split into challenge, password and command, and
 * checked in that order. It then runs through standin_game_command, and the reply goes out as 'l'
 * datagrams through the caller's `send` callback and context.
 */
#include "standin_rcon.h"

#include "standin_game.h"
#include "standin_options.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char header[] = "\xFF\xFF\xFF\xFF";
static const char challenge_request[] = "\xFF\xFF\xFF\xFF"
                                        "challenge rcon";
static const char command_request[] = "\xFF\xFF\xFF\xFF"
                                      "rcon ";

/* Only an exact match counts, so an unset variable selects no mode. */
static int mode_is(const char* mode) {
    const char* value = getenv("TARNWICK_STANDIN_RCON");
    return value && strcmp(value, mode) == 0;
}

/* Sends `text` as 'l' datagrams, cut into pieces as asked. */
static void send_text(const char* text, size_t size, standin_send send, void* context) {
    long long split = standin_option_ms("TARNWICK_STANDIN_SPLIT_BYTES");
    /* A split at or below zero, or of 1200 and up, gives 1200-byte pieces. For example, 500 cuts
       an 1100-byte reply into 500, 500 and 100; the 1300-byte datagram always fits 5 header bytes
       plus one piece. */
    size_t piece = split > 0 && split < 1200 ? (size_t)split : 1200;
    size_t done = 0;
    /* The do-while means an empty reply still sends one 5-byte datagram. */
    do {
        unsigned char datagram[1300];
        size_t n = size - done < piece ? size - done : piece;
        memcpy(datagram, header, 4);
        datagram[4] = 'l';
        memcpy(datagram + 5, text + done, n);
        send(context, datagram, n + 5);
        done += n;
    } while (done < size);
}

static void send_line(const char* line, standin_send send, void* context) {
    send_text(line, strlen(line), send, context);
}

/* Splits "<n> \"<password>\" <command>" (the text after "rcon "); 0 when it is not that. */
static int split_command(char* text, unsigned long* challenge, char** password, char** command) {
    char* end = NULL;
    *challenge = strtoul(text, &end, 10);
    /* `end == text` means no digits were read. */
    if (end == text || strncmp(end, " \"", 2) != 0)
        return 0;
    *password = end + 2;
    char* close = strchr(*password, '"');
    if (!close)
        return 0;
    *close = '\0';
    *command = close + 1;
    while (**command == ' ')
        ++*command;
    size_t length = strlen(*command);
    /* Only trailing CR and LF are stripped; trailing spaces stay in the command. */
    while (length > 0 && ((*command)[length - 1] == '\n' || (*command)[length - 1] == '\r'))
        (*command)[--length] = '\0';
    return 1;
}

int standin_rcon_answer(const unsigned char* request, size_t size, unsigned long challenge, standin_send send,
                        void* context) {
    /* The `- 1` drops each literal's terminating NUL, so anything after the prefix, such as a
       newline, is ignored. */
    int asks_challenge = size >= sizeof challenge_request - 1 &&
                         memcmp(request, challenge_request, sizeof challenge_request - 1) == 0;
    int sends_command = size >= sizeof command_request - 1 &&
                        memcmp(request, command_request, sizeof command_request - 1) == 0;
    if (!asks_challenge && !sends_command)
        return 0;
    /* The silent and banned modes win over both request kinds, and still return 1 so the caller
       treats the request as handled. */
    if (mode_is("silent"))
        return 1;
    if (mode_is("banned")) {
        send_line("You have been banned from this server.\n", send, context);
        return 1;
    }
    if (asks_challenge) {
        char answer[64];
        int n = snprintf(answer, sizeof answer, "%schallenge rcon %lu\n", header,
                         mode_is("wrong-challenge") ? challenge + 1 : challenge);
        send(context, (const unsigned char*)answer, (size_t)n);
        return 1;
    }
    char text[1400];
    size_t length = size - (sizeof command_request - 1);
    /* A long payload is cut to 1399 bytes, keeping room for the terminating NUL. */
    if (length >= sizeof text)
        length = sizeof text - 1;
    memcpy(text, request + sizeof command_request - 1, length);
    text[length] = '\0';
    unsigned long given = 0;
    char* password = NULL;
    char* command = NULL;
    if (!split_command(text, &given, &password, &command))
        return 1; /* not a command a server reads: no answer */
    if (given != challenge) {
        send_line("Bad challenge.\n", send, context);
        return 1;
    }
    const char* expected = getenv("TARNWICK_STANDIN_RCON_PASSWORD");
    /* An unset or empty expected password refuses every command. */
    if (mode_is("bad-password") || !expected || !*expected || strcmp(password, expected) != 0) {
        send_line("Bad rcon_password.\n", send, context);
        return 1;
    }
    printf("Rcon command: %s\n", command);
    fflush(stdout);
    static struct standin_text reply;
    /* The static reply is emptied before each command so that no earlier reply is sent again. */
    reply.size = 0;
    standin_game_command("rcon", command, &reply);
    send_text(reply.data, reply.size, send, context);
    return 1;
}
