/* The server stand-ins' remote console, on the same UDP port as their queries (standin_a2s.h).
 *
 *   FF FF FF FF "challenge rcon\n"                  answered FF FF FF FF "challenge rcon <n>\n"
 *   FF FF FF FF "rcon <n> \"<password>\" <command>"  the command runs (standin_game.h); its answer
 *                                                   goes back as FF FF FF FF 'l' <text> datagrams,
 *                                                   several when TARNWICK_STANDIN_SPLIT_BYTES=n cuts
 *                                                   it into pieces of n bytes
 * The password is TARNWICK_STANDIN_RCON_PASSWORD; a command with another (or with none set) is
 * answered "Bad rcon_password.", one with another challenge "Bad challenge.". Each command is printed
 * to standard output as "Rcon command: <command>" (never its password).
 * TARNWICK_STANDIN_RCON picks a misbehaviour: "wrong-challenge" (the challenge given is not the one
 * checked), "bad-password" (every password is refused), "banned" (every request is answered "You
 * have been banned from this server."), "silent" (nothing is answered). */
#pragma once

#include <stddef.h>

/* Sends one datagram back to whoever asked. */
typedef void (*standin_send)(void* context, const unsigned char* bytes, size_t size);

/* True when `request` is an rcon request; it has then been answered through `send`. */
int standin_rcon_answer(const unsigned char* request, size_t size, unsigned long challenge, standin_send send,
                        void* context);
