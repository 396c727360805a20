/* What the start record needs from the operating system: one implementation per platform
 * (standin_os_posix.c, standin_os_win32.c). Texts are UTF-8 and allocated with malloc. */
#pragma once

#include <stddef.h>

long long standin_pid(void);

/* The value of TARNWICK_STANDIN_LOG, or NULL when it is not set or empty. */
char* standin_log_path(void);

/* The working directory, or NULL when it cannot be read. */
char* standin_working_dir(void);

/* Appends `size` bytes to the file at `path` (created when missing) in one write, so records of
 * programs that start together do not interleave. 0 on success, -1 on failure. */
int standin_append(const char* path, const char* bytes, size_t size);
