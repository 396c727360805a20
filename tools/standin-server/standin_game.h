/* The game a server stand-in pretends to run: its players, its rules and its console.
 *
 * TARNWICK_STANDIN_PLAYERS=n (at most 32) players are connected from the start: "Player 1" ...
 * "Player n", user ids 101 ... 100+n, score i, connected for i minutes. The console commands, typed
 * on standard input (hlds_linux) or sent by rcon (standin_rcon.h), each appended as a line
 * "<via> <command>" to TARNWICK_STANDIN_COMMAND_LOG, are answered:
 *   status                       the GoldSrc layout (hostname, version, tcp/ip, map, players, then
 *                                one "# n "name" userid uniqueid frag time ping loss adr" line each)
 *   kick "#<userid>" | kick #<userid>          the player leaves: Kicked "Player 1"
 *   banid <minutes> #<userid> kick              the player leaves, banned
 *   anything else                Executed: <command> */
#pragma once

#include <stddef.h>

enum { standin_text_capacity = 16384 };

struct standin_text {
    char data[standin_text_capacity];
    size_t size;
};

void standin_text_add(struct standin_text* text, const char* format, ...);

/* Reads the options and the arguments (-port, +map, +maxplayers). */
void standin_game_setup(int argc, char** argv);

/* Runs one console command (`via`: "rcon" or "stdin") and appends its answer to `reply`. */
void standin_game_command(const char* via, const char* command, struct standin_text* reply);

/* How many players are connected. */
int standin_game_player_count(void);

/* The answers to A2S_PLAYER ('D' ...) and A2S_RULES ('E' ...), whole, header included. */
void standin_game_players_reply(struct standin_text* reply);
void standin_game_rules_reply(struct standin_text* reply);
