/* What the stand-ins need from the operating system: one implementation per platform
 * (standin_os_posix.c, standin_os_win32.c). Texts are UTF-8 and allocated with malloc. */
#pragma once

#include <stddef.h>
#include <stdint.h>

long long standin_pid(void);

/* True while the process `pid` lives. */
int standin_process_alive(long long pid);

/* The system as A2S names it: 'l' (Linux) or 'w' (Windows). */
char standin_system_letter(void);

/* A monotonic clock in milliseconds. */
long long standin_now_ms(void);

/* Writes to an output no one reads any more fail instead of ending the process (SIGPIPE). */
void standin_survive_closed_output(void);

/* Ends the process abruptly, as a crash would (no clean-up, no core file, no debugger). */
void standin_crash(void);

/* The value of TARNWICK_STANDIN_LOG, or NULL when it is not set or empty. */
char* standin_log_path(void);

/* The working directory, or NULL when it cannot be read. */
char* standin_working_dir(void);

/* The environment as "NAME=VALUE" texts, each ended by a NUL, the whole ended by an empty text;
 * NULL on failure. */
char* standin_environment(void);

/* Appends `size` bytes to the file at `path` (created when missing) in one write, so records of
 * programs that start together do not interleave; on Windows one writer at a time holds the file.
 * 0 on success, -1 on failure. */
int standin_append(const char* path, const char* bytes, size_t size);

/* A UDP socket: a file descriptor, or a Windows SOCKET. */
typedef intptr_t standin_socket;
#define STANDIN_NO_SOCKET ((standin_socket)-1)

/* Where a datagram came from (a socket address, kept as bytes). */
struct standin_peer {
    _Alignas(8) unsigned char address[32];
    int length;
};

/* A non-blocking UDP socket bound to 127.0.0.1:port, or STANDIN_NO_SOCKET. */
standin_socket standin_udp_open(unsigned short port);
/* One waiting datagram (cut at `capacity`): its length, or -1 when none is waiting. */
long standin_udp_receive(standin_socket s, unsigned char* buffer, size_t capacity, struct standin_peer* from);
void standin_udp_send(standin_socket s, const unsigned char* bytes, size_t size,
                      const struct standin_peer* to);
void standin_udp_close(standin_socket s);
