/* The server stand-ins' answer to the A2S_INFO query on UDP 127.0.0.1:<-port argument>.
 *
 * A query is FF FF FF FF 54 "Source Engine Query" 00. Without a challenge the answer is
 * FF FF FF FF 41 and a 4-byte challenge; the query with those 4 bytes appended is answered with an
 * info reply FF FF FF FF 49: protocol, server name, map (+map, else "crossfire"), game folder
 * (-game, else "valve"), game, app id, players (0), max players (+maxplayers, else 8), bots,
 * server type, system, visibility, VAC, version. A stand-in that is stopped (SIGSTOP) answers
 * nothing, which is how tests make a server hang.
 *
 * A2S_PLAYER (FF FF FF FF 'U' + challenge) and A2S_RULES ('V') are answered the same way, with the
 * players and rules of standin_game.h, in parts of TARNWICK_STANDIN_SPLIT_BYTES (FE FF FF FF, id,
 * number and count) when the reply is longer, and twice with TARNWICK_STANDIN_DUPLICATE=1. The
 * remote console answers on the same socket (standin_rcon.h). */
#pragma once

#include "standin_os.h"

struct standin_a2s;

/* Opens the responder on the port of the -port argument; NULL when there is none, or when the port
 * cannot be had (reported on stderr). */
struct standin_a2s* standin_a2s_open(int argc, char** argv);

/* The socket to wait on for queries. */
standin_socket standin_a2s_socket(const struct standin_a2s* a2s);

/* Answers every query waiting on the socket. */
void standin_a2s_answer(struct standin_a2s* a2s);

void standin_a2s_close(struct standin_a2s* a2s);
