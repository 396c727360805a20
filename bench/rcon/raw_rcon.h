/* The remote console's exchange at its barest, for the benchmark's baseline: one UDP socket on
 * loopback, "challenge rcon", then the command with its challenge and password, then every reply
 * datagram until the server has been quiet for `quiet_ms` (a reply has no end marker, so any client
 * waits so). No checks beyond the sender's port. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The reply's text (the datagrams' text joined) in `reply`, NUL-ended; its length, or -1 on failure
 * (no answer within a second). */
long raw_rcon(unsigned short port, const char* password, const char* command, int quiet_ms, char* reply,
              size_t capacity);

#ifdef __cplusplus
}
#endif
