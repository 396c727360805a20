#include "standin_a2s.h"

#include "standin_game.h"
#include "standin_options.h"
#include "standin_rcon.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const unsigned char query[] = "\xFF\xFF\xFF\xFF\x54Source Engine Query"; /* and its NUL */
enum { query_size = sizeof query, challenge_size = 4, reply_capacity = 512 };

struct standin_a2s {
    standin_socket socket;
    unsigned char challenge[challenge_size];
    char map[64];
    char folder[64];
    int max_players;
};

static void copy_text(char* to, size_t capacity, const char* from) {
    snprintf(to, capacity, "%s", from);
}

struct standin_a2s* standin_a2s_open(int argc, char** argv) {
    const char* port_text = standin_argument(argc, argv, "-port", NULL);
    if (!port_text)
        return NULL;
    char* end = NULL;
    long port = strtol(port_text, &end, 10);
    /* Text with trailing characters, such as "27015x", is rejected because end does not reach the
       NUL. */
    if (*port_text == '\0' || *end != '\0' || port <= 0 || port > 65535) {
        fprintf(stderr, "stand-in: no queries answered: -port %s is not a port\n", port_text);
        return NULL;
    }
    struct standin_a2s* a2s = calloc(1, sizeof *a2s);
    if (!a2s)
        return NULL;
    a2s->socket = standin_udp_open((unsigned short)port);
    if (a2s->socket == STANDIN_NO_SOCKET) {
        fprintf(stderr, "stand-in: no queries answered: UDP port %ld cannot be had\n", port);
        free(a2s);
        return NULL;
    }
    unsigned long long seed =
        (unsigned long long)standin_pid() * 2654435761u + (unsigned long long)standin_now_ms();
    for (int i = 0; i < challenge_size; ++i)
        a2s->challenge[i] = (unsigned char)(seed >> (8 * i));
    copy_text(a2s->map, sizeof a2s->map, standin_argument(argc, argv, "+map", "crossfire"));
    copy_text(a2s->folder, sizeof a2s->folder, standin_argument(argc, argv, "-game", "valve"));
    int max_players = atoi(standin_argument(argc, argv, "+maxplayers", "8"));
    /* Clamped to 0..255 because the count goes out as a single byte: "+maxplayers 300" is sent as
       255. */
    a2s->max_players = max_players < 0 ? 0 : max_players > 255 ? 255 : max_players;
    return a2s;
}

standin_socket standin_a2s_socket(const struct standin_a2s* a2s) {
    return a2s->socket;
}

struct reply {
    unsigned char bytes[reply_capacity];
    size_t size;
};

static void put_byte(struct reply* r, unsigned char byte) {
    /* Bytes past the capacity are dropped silently, so an overlong name truncates the reply
       instead of overflowing it. */
    if (r->size < sizeof r->bytes)
        r->bytes[r->size++] = byte;
}

static void put_text(struct reply* r, const char* text) {
    for (; *text; ++text)
        put_byte(r, (unsigned char)*text);
    put_byte(r, 0);
}

static void put_header(struct reply* r, unsigned char kind) {
    for (int i = 0; i < 4; ++i)
        put_byte(r, 0xFF);
    put_byte(r, kind);
}

static void info_reply(const struct standin_a2s* a2s, struct reply* r) {
    put_header(r, 0x49);
    put_byte(r, 48); /* protocol */
    put_text(r, "Tarnwick stand-in");
    put_text(r, a2s->map);
    put_text(r, a2s->folder);
    put_text(r, "Half-Life");
    put_byte(r, 70); /* app id 70, little-endian */
    put_byte(r, 0);
    put_byte(r, (unsigned char)standin_game_player_count());
    put_byte(r, (unsigned char)a2s->max_players);
    put_byte(r, 0);   /* bots */
    put_byte(r, 'd'); /* dedicated */
    put_byte(r, (unsigned char)standin_system_letter());
    put_byte(r, 0); /* public */
    put_byte(r, 0); /* not secured by VAC */
    put_text(r, "1.1.2.7");
}

struct peer_socket {
    standin_socket socket;
    const struct standin_peer* peer;
};

static void send_datagram(void* context, const unsigned char* bytes, size_t size) {
    const struct peer_socket* to = context;
    standin_udp_send(to->socket, bytes, size, to->peer);
}

/* Sends a whole reply, in parts of TARNWICK_STANDIN_SPLIT_BYTES when it is longer, and a second
 * time with TARNWICK_STANDIN_DUPLICATE. */
static void send_reply(struct peer_socket* to, const unsigned char* bytes, size_t size) {
    static long id = 1;
    long long split = standin_option_ms("TARNWICK_STANDIN_SPLIT_BYTES");
    int copies = standin_option_set("TARNWICK_STANDIN_DUPLICATE") ? 2 : 1;
    /* A split option of zero or less, or one no shorter than the reply, sends the reply in one
       datagram. */
    if (split <= 0 || (size_t)split >= size) {
        for (int copy = 0; copy < copies; ++copy)
            send_datagram(to, bytes, size);
        return;
    }
    size_t piece = (size_t)split;
    /* The part count is kept at 15 or less because it must fit in the low four bits of byte 8.
       With 100 bytes and a split of 5, 20 parts would be needed, so piece becomes (100+14)/15 = 7,
       which gives 15 parts. */
    if ((size + piece - 1) / piece > 15)
        piece = (size + 14) / 15;
    size_t count = (size + piece - 1) / piece;
    /* Each split reply gets a new id. The duplicate copy reuses the same id, so it reads as a
       resend of the same reply. */
    ++id;
    for (int copy = 0; copy < copies; ++copy) {
        for (size_t i = 0; i < count; ++i) {
            unsigned char part[1400];
            size_t n = size - i * piece < piece ? size - i * piece : piece;
            part[0] = 0xFE;
            part[1] = part[2] = part[3] = 0xFF;
            for (int b = 0; b < 4; ++b)
                part[4 + b] = (unsigned char)((unsigned long)id >> (8 * b));
            /* The part index goes in the high nibble and the count in the low nibble. Part 2 of 4
               is 0x24. */
            part[8] = (unsigned char)((i << 4) | count);
            memcpy(part + 9, bytes + i * piece, n);
            send_datagram(to, part, n + 9);
        }
    }
}

static unsigned long challenge_number(const struct standin_a2s* a2s) {
    unsigned long number = 0;
    for (int i = 0; i < challenge_size; ++i)
        number |= (unsigned long)a2s->challenge[i] << (8 * i);
    /* The challenge bytes are read little-endian and masked to 31 bits, so the number passed to
       rcon is never negative as a signed 32-bit value. */
    return number & 0x7FFFFFFFul;
}

/* A2S_PLAYER ('U') or A2S_RULES ('V') with its challenge: the list, else the challenge to use. */
static void answer_list(struct standin_a2s* a2s, struct peer_socket* to, const unsigned char* request,
                        size_t size) {
    /* The buffer is static and reused across calls; its size is reset to zero before each list is
       built. */
    static struct standin_text list;
    list.size = 0;
    /* Only a request of exactly nine bytes carrying the current challenge gets the list. Any other
       request gets the challenge. */
    if (size == 5 + challenge_size && memcmp(request + 5, a2s->challenge, challenge_size) == 0) {
        if (request[4] == 'U')
            standin_game_players_reply(&list);
        else
            standin_game_rules_reply(&list);
        send_reply(to, (const unsigned char*)list.data, list.size);
        return;
    }
    struct reply r = {{0}, 0};
    put_header(&r, 0x41);
    for (int i = 0; i < challenge_size; ++i)
        put_byte(&r, a2s->challenge[i]);
    send_datagram(to, r.bytes, r.size);
}

void standin_a2s_answer(struct standin_a2s* a2s) {
    unsigned char request[1400];
    struct standin_peer peer;
    long size;
    /* The loop drains every waiting datagram until receive returns a negative size, so one wakeup
       answers a whole burst. */
    while ((size = standin_udp_receive(a2s->socket, request, sizeof request, &peer)) >= 0) {
        struct peer_socket to = {a2s->socket, &peer};
        if (standin_rcon_answer(request, (size_t)size, challenge_number(a2s), send_datagram, &to))
            continue;
        if (size >= 5 && memcmp(request, "\xFF\xFF\xFF\xFF", 4) == 0 &&
            (request[4] == 'U' || request[4] == 'V')) {
            answer_list(a2s, &to, request, (size_t)size);
            continue;
        }
        /* The comparison covers the query's terminating NUL, because query_size includes it. */
        if ((size_t)size < query_size || memcmp(request, query, query_size) != 0)
            continue; /* not a query of ours: no answer, as a server gives none */
        struct reply r = {{0}, 0};
        /* A query followed by exactly the right four challenge bytes gets the info reply. A bare
           query or a wrong challenge gets the challenge instead. */
        if ((size_t)size == query_size + challenge_size &&
            memcmp(request + query_size, a2s->challenge, challenge_size) == 0) {
            info_reply(a2s, &r);
        } else {
            put_header(&r, 0x41);
            for (int i = 0; i < challenge_size; ++i)
                put_byte(&r, a2s->challenge[i]);
        }
        standin_udp_send(a2s->socket, r.bytes, r.size, &peer);
    }
}

void standin_a2s_close(struct standin_a2s* a2s) {
    /* Accepts NULL, so callers can close without first checking whether a responder was opened. */
    if (!a2s)
        return;
    standin_udp_close(a2s->socket);
    free(a2s);
}
