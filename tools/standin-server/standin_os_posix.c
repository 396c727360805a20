#define _GNU_SOURCE
#include "standin_os.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

long long standin_pid(void) {
    return (long long)getpid();
}

int standin_process_alive(long long pid) {
    /* Signal 0 only checks for the process; EPERM means it exists but belongs to someone else. */
    return kill((pid_t)pid, 0) == 0 || errno == EPERM;
}

char standin_system_letter(void) {
    return 'l';
}

long long standin_now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    /* E.g. 2 s and 345678901 ns give 2345 ms. */
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void standin_survive_closed_output(void) {
    signal(SIGPIPE, SIG_IGN);
}

void standin_crash(void) {
    /* A crash, but no core file left in the server's folder. */
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    abort();
}

char* standin_log_path(void) {
    const char* path = getenv("TARNWICK_STANDIN_LOG");
    return path && *path ? strdup(path) : NULL;
}

char* standin_working_dir(void) {
    return getcwd(NULL, 0);
}

char* standin_environment(void) {
    /* Starts at 1 for the empty text that ends the block. */
    size_t size = 1;
    for (char** e = environ; e && *e; ++e)
        size += strlen(*e) + 1;
    char* block = malloc(size);
    if (!block)
        return NULL;
    char* p = block;
    for (char** e = environ; e && *e; ++e) {
        size_t n = strlen(*e) + 1;
        memcpy(p, *e, n);
        p += n;
    }
    *p = '\0';
    return block;
}

int standin_append(const char* path, const char* bytes, size_t size) {
    /* O_APPEND sends each write to the current end even with other writers; the loop retries on
       EINTR and stops on an error or a zero-byte write, which then fails the result. */
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    size_t done = 0;
    while (done < size) {
        ssize_t w = write(fd, bytes + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += (size_t)w;
    }
    int closed = close(fd);
    return done == size && closed == 0 ? 0 : -1;
}

standin_socket standin_udp_open(unsigned short port) {
    /* Non-blocking, so standin_udp_receive returns -1 as soon as no datagram is waiting. */
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return STANDIN_NO_SOCKET;
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, (const struct sockaddr*)&address, sizeof address) != 0) {
        close(fd);
        return STANDIN_NO_SOCKET;
    }
    return fd;
}

long standin_udp_receive(standin_socket s, unsigned char* buffer, size_t capacity,
                         struct standin_peer* from) {
    /* length is in-out: it enters as the buffer's size and comes back as the sender address's
       actual size. */
    socklen_t length = sizeof from->address;
    ssize_t n;
    do
        n = recvfrom((int)s, buffer, capacity, 0, (struct sockaddr*)from->address, &length);
    while (n < 0 && errno == EINTR);
    from->length = (int)length;
    return n < 0 ? -1 : (long)n;
}

void standin_udp_send(standin_socket s, const unsigned char* bytes, size_t size,
                      const struct standin_peer* to) {
    sendto((int)s, bytes, size, 0, (const struct sockaddr*)to->address, (socklen_t)to->length);
}

void standin_udp_close(standin_socket s) {
    if (s != STANDIN_NO_SOCKET)
        close((int)s);
}
