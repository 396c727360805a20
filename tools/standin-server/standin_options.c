#include "standin_options.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

long long standin_option_ms(const char* name) {
    const char* text = getenv(name);
    if (!text || !*text)
        return -1;
    char* end = NULL;
    errno = 0;
    long long ms = strtoll(text, &end, 10);
    /* Trailing characters, overflow and negative values are all rejected, e.g. "10ms" or "-5". */
    if (errno || *end || ms < 0) {
        fprintf(stderr, "stand-in: ignoring %s=%s (not a number)\n", name, text);
        return -1;
    }
    return ms;
}

long long standin_option_deadline(const char* name, long long start) {
    long long ms = standin_option_ms(name);
    return ms < 0 ? -1 : start + ms;
}

int standin_option_set(const char* name) {
    const char* text = getenv(name);
    return text && *text && strcmp(text, "0") != 0;
}

long long standin_earliest(long long a, long long b) {
    /* A -1 yields the other value; e.g. (-1, 500) gives 500 and (300, 500) gives 300. */
    return a < 0 ? b : b < 0 || a < b ? a : b;
}

long long standin_window_deadline(long long start) {
    if (standin_option_set("TARNWICK_STANDIN_NO_WINDOW"))
        return -1;
    long long at = standin_option_deadline("TARNWICK_STANDIN_WINDOW_AFTER_MS", start);
    return at < 0 ? start : at;
}

const char* standin_argument(int argc, char** argv, const char* name, const char* fallback) {
    /* i+1 < argc means a name given as the last argument has no value and falls back. */
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return fallback;
}
