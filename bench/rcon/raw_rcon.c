/*
 * Runs the remote console's exchange over one loopback UDP socket: a challenge request, then the
 * command carrying the parsed challenge number and the password, then reply datagrams until none
 * arrives in time. receive keeps only datagrams from the server's port, and raw_rcon drops each
 * datagram's five header bytes and appends the rest to the caller's buffer, cutting it to fit.
 */
#define _GNU_SOURCE
#include "raw_rcon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

/* One datagram from the server within `wait_ms`: its size, or -1. */
static long receive(int fd, unsigned short port, unsigned char* buffer, size_t capacity, int wait_ms) {
    for (;;) {
        struct pollfd ready = {fd, POLLIN, 0};
        /* The timeout starts again on each pass, so datagrams from other ports can stretch the
           total wait beyond wait_ms. */
        if (poll(&ready, 1, wait_ms) <= 0)
            return -1;
        struct sockaddr_in from;
        socklen_t length = sizeof from;
        long n = (long)recvfrom(fd, buffer, capacity, 0, (struct sockaddr*)&from, &length);
        /* Only the source port is compared, not the address; datagrams from any other port are
           dropped and the wait goes on. */
        if (n >= 0 && ntohs(from.sin_port) == port)
            return n;
    }
}

long raw_rcon(unsigned short port, const char* password, const char* command, int quiet_ms, char* reply,
              size_t capacity) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    struct sockaddr_in server;
    memset(&server, 0, sizeof server);
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    long size = -1;
    unsigned char datagram[1400];
    static const char challenge_request[] = "\xFF\xFF\xFF\xFF"
                                            "challenge rcon\n";
    sendto(fd, challenge_request, sizeof challenge_request - 1, 0, (struct sockaddr*)&server, sizeof server);
    /* One byte is kept free so the text can be NUL-ended before sscanf reads it. */
    long n = receive(fd, port, datagram, sizeof datagram - 1, 1000);
    /* 19 is the four prefix bytes plus "challenge rcon " (15), so at least one byte follows where
       the number should be. */
    if (n > 19) {
        datagram[n] = '\0';
        unsigned long challenge = 0;
        if (sscanf((const char*)datagram + 4, "challenge rcon %lu", &challenge) == 1) {
            char request[1400];
            int length = snprintf(request, sizeof request, "\xFF\xFF\xFF\xFFrcon %lu \"%s\" %s\n", challenge,
                                  password, command);
            sendto(fd, request, (size_t)length, 0, (struct sockaddr*)&server, sizeof server);
            size = 0;
            int wait_ms = 1000;
            /* The first reply gets a full second and later ones only quiet_ms; a datagram shorter
               than the five header bytes also ends the loop. */
            while ((n = receive(fd, port, datagram, sizeof datagram, wait_ms)) >= 5) {
                size_t text = (size_t)n - 5;
                /* Example: capacity 10, size 6, text 8 gives text 3, so size ends at 9, leaving
                   room for the NUL. */
                if ((size_t)size + text >= capacity)
                    text = capacity - 1 - (size_t)size;
                memcpy(reply + size, datagram + 5, text);
                size += (long)text;
                wait_ms = quiet_ms;
            }
            reply[size] = '\0';
            /* A reply with no text counts as failure, the same as no answer. */
            if (size == 0)
                size = -1;
        }
    }
    close(fd);
    return size;
}
