#define _GNU_SOURCE
#include "standin_os.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

long long standin_pid(void) {
    return (long long)getpid();
}

char* standin_log_path(void) {
    const char* path = getenv("TARNWICK_STANDIN_LOG");
    return path && *path ? strdup(path) : NULL;
}

char* standin_working_dir(void) {
    return getcwd(NULL, 0);
}

int standin_append(const char* path, const char* bytes, size_t size) {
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
