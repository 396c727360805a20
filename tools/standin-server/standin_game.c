/*
 * Holds the pretend game in one static state that standin_game_setup fills and that must run
 * before the other calls. Console commands then mark players absent, and the status, A2S_PLAYER
 * and A2S_RULES builders read that same state. Replies accumulate in a fixed standin_text buffer:
 * formatted text goes through standin_text_add, and binary fields go through little-endian byte
 * helpers that drop any field that would not fit whole.
 */
#include "standin_game.h"

#include "standin_options.h"
#include "standin_os.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Slot i has user id 101+i, so user ids run from 101 to 132. */
enum { max_players = 32, first_user_id = 101 };

static struct {
    /* 1 while slot i is connected; kick and banid set it to 0, so count stays the number of slots
       filled at setup and the live count is the sum of these flags. */
    int present[max_players];
    int count;
    char map[64];
    char port[16];
    int max_players;
} game;

void standin_text_add(struct standin_text* text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    size_t room = sizeof text->data - text->size;
    int n = vsnprintf(text->data + text->size, room, format, arguments);
    va_end(arguments);
    /* vsnprintf returns the full length it wanted, so when that exceeds the room left, size
       advances only to room-1, keeping the NUL it wrote and cutting the text; e.g. with room 10
       and a 25-character result, size grows by 9. */
    if (n > 0)
        text->size += (size_t)n < room ? (size_t)n : room - 1;
}

static void add_bytes(struct standin_text* text, const void* bytes, size_t size) {
    /* A field that does not fit whole is dropped, so a full reply never ends in half a field. */
    if (text->size + size > sizeof text->data)
        return;
    memcpy(text->data + text->size, bytes, size);
    text->size += size;
}

static void add_string(struct standin_text* text, const char* string) {
    add_bytes(text, string, strlen(string) + 1);
}

static void add_int32(struct standin_text* text, long value) {
    /* Going through unsigned long and shifts puts the least significant byte first whatever the
       host's byte order. */
    unsigned long bits = (unsigned long)value;
    unsigned char bytes[4] = {(unsigned char)bits, (unsigned char)(bits >> 8), (unsigned char)(bits >> 16),
                              (unsigned char)(bits >> 24)};
    add_bytes(text, bytes, 4);
}

static void add_float32(struct standin_text* text, float value) {
    unsigned char bytes[4];
    memcpy(bytes, &value, 4); /* little-endian on every system the stand-ins run on */
    add_bytes(text, bytes, 4);
}

void standin_game_setup(int argc, char** argv) {
    long long players = standin_option_ms("TARNWICK_STANDIN_PLAYERS");
    /* Clamped to 0..32; an unset option gives -1 and so no players. */
    game.count = players < 0 ? 0 : players > max_players ? max_players : (int)players;
    for (int i = 0; i < game.count; ++i)
        game.present[i] = 1;
    snprintf(game.map, sizeof game.map, "%s", standin_argument(argc, argv, "+map", "crossfire"));
    snprintf(game.port, sizeof game.port, "%s", standin_argument(argc, argv, "-port", "27015"));
    game.max_players = atoi(standin_argument(argc, argv, "+maxplayers", "8"));
}

int standin_game_player_count(void) {
    int count = 0;
    for (int i = 0; i < game.count; ++i)
        count += game.present[i];
    return count;
}

static void log_command(const char* via, const char* command) {
    const char* path = getenv("TARNWICK_STANDIN_COMMAND_LOG");
    if (!path || !*path)
        return;
    struct standin_text line = {{0}, 0};
    standin_text_add(&line, "%s %s\n", via, command);
    standin_append(path, line.data, line.size);
}

static void status(struct standin_text* reply) {
    standin_text_add(reply, "hostname:  Tarnwick stand-in\n");
    standin_text_add(reply, "version :  48/1.1.2.7/Stdio 8684 insecure  (70)\n");
    standin_text_add(reply, "tcp/ip  :  127.0.0.1:%s\n", game.port);
    standin_text_add(reply, "map     :  %s at: 0 x, 0 y, 0 z\n", game.map);
    standin_text_add(reply, "players :  %d active (%d max)\n\n", standin_game_player_count(),
                     game.max_players);
    standin_text_add(reply, "#      name userid uniqueid frag time ping loss adr\n");
    int shown = 0;
    /* shown renumbers only connected players from 1, while name, user id and the other columns
       keep the slot number; e.g. with slot 0 kicked, slot 1 is shown as #1 with user id 102. */
    for (int i = 0; i < game.count; ++i)
        if (game.present[i])
            standin_text_add(reply, "#%2d \"Player %d\" %5d STEAM_0:0:%d %4d %02d:00 %4d %4d 127.0.0.1:%d\n",
                             ++shown, i + 1, first_user_id + i, 1000 + i, i + 1, i + 1, 5, 0, 27006 + i);
    standin_text_add(reply, "%d users\n", shown);
}

/* The player "#<userid>" (quoted or not) names, or -1. */
static int player_named(const char* text) {
    if (*text == '"')
        ++text;
    if (*text != '#')
        return -1;
    /* A user id outside 101..100+count or belonging to a kicked player gives -1. */
    int user_id = atoi(text + 1);
    int i = user_id - first_user_id;
    return i >= 0 && i < game.count && game.present[i] ? i : -1;
}

void standin_game_command(const char* via, const char* command, struct standin_text* reply) {
    log_command(via, command);
    int minutes = 0;
    char target[64] = "";
    if (strcmp(command, "status") == 0) {
        status(reply);
    } else if (sscanf(command, "kick %63s", target) == 1) {
        int i = player_named(target);
        if (i < 0) {
            standin_text_add(reply, "Couldn't find player %s\n", target);
        } else {
            game.present[i] = 0;
            standin_text_add(reply, "Kicked \"Player %d\"\n", i + 1);
        }
    } else if (sscanf(command, "banid %d %63s", &minutes, target) == 2) {
        int i = player_named(target);
        if (i < 0) {
            standin_text_add(reply, "Couldn't find player %s\n", target);
        } else {
            game.present[i] = 0;
            standin_text_add(reply, "Banned \"Player %d\" %s\n", i + 1,
                             minutes == 0 ? "permanently" : "for a while");
        }
    } else {
        standin_text_add(reply, "Executed: %s\n", command);
    }
}

void standin_game_players_reply(struct standin_text* reply) {
    add_bytes(reply,
              "\xFF\xFF\xFF\xFF"
              "D",
              5);
    /* A single byte is enough, as there are at most 32 players. */
    unsigned char count = (unsigned char)standin_game_player_count();
    add_bytes(reply, &count, 1);
    /* index numbers the listed players from 0 apart from their slots, so kicked slots leave no
       gaps. */
    unsigned char index = 0;
    for (int i = 0; i < game.count; ++i) {
        if (!game.present[i])
            continue;
        char name[32];
        snprintf(name, sizeof name, "Player %d", i + 1);
        add_bytes(reply, &index, 1);
        ++index;
        add_string(reply, name);
        add_int32(reply, i + 1);
        /* Score is the slot number and duration is 60 seconds per slot number, so slot 0 reads
           score 1 and 60.0 seconds. */
        add_float32(reply, 60.0f * (float)(i + 1));
    }
}

void standin_game_rules_reply(struct standin_text* reply) {
    static const char* const rules[][2] = {{"mp_friendlyfire", "0"}, {"mp_timelimit", "20"},
                                           {"sv_gravity", "800"},    {"sv_maxspeed", "320"},
                                           {"mp_roundtime", "5"},    {"sv_contact", "admin@example.org"}};
    const size_t count = sizeof rules / sizeof rules[0];
    add_bytes(reply,
              "\xFF\xFF\xFF\xFF"
              "E",
              5);
    /* The rule count as a 16-bit little-endian number; the six rules fit in its low byte. */
    unsigned char count_bytes[2] = {(unsigned char)count, 0};
    add_bytes(reply, count_bytes, 2);
    for (size_t i = 0; i < count; ++i) {
        add_string(reply, rules[i][0]);
        add_string(reply, rules[i][1]);
    }
}
