#include "standin_options.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

long long standin_option_ms(const char* name) {
    const char* text = getenv(name);
    if (!text || !*text)
        return -1;
    char* end = NULL;
    errno = 0;
    long long ms = strtoll(text, &end, 10);
    if (errno || *end || ms < 0) {
        fprintf(stderr, "hlds.exe: ignoring %s=%s (not a number of milliseconds)\n", name, text);
        return -1;
    }
    return ms;
}
