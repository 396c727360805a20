/*
 * Builds the whole start record in a growing heap buffer, then hands it to standin_append in one
 * call so it lands as one write. Texts go in as key, byte count, colon, bytes and newline. Any
 * failed allocation stops further appends and makes the start report failure on stderr.
 */
#include "standin_log.h"

#include "standin_os.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct buffer {
    char* data;
    size_t size;
    size_t capacity;
};

static int append(struct buffer* b, const char* bytes, size_t n) {
    if (b->size + n > b->capacity) {
        /* Capacity starts at 256 and doubles until the new bytes fit; e.g. size 200 plus 100 bytes
           grows 256 to 512. */
        size_t capacity = b->capacity ? b->capacity : 256;
        while (capacity < b->size + n)
            capacity *= 2;
        char* grown = realloc(b->data, capacity);
        if (!grown)
            return -1;
        b->data = grown;
        b->capacity = capacity;
    }
    memcpy(b->data + b->size, bytes, n);
    b->size += n;
    return 0;
}

static int append_text(struct buffer* b, const char* key, const char* text) {
    char head[64];
    size_t length = strlen(text);
    int n = snprintf(head, sizeof head, "%s %llu:", key, (unsigned long long)length);
    /* || stops at the first failing append, so a record never continues past a lost piece. */
    return append(b, head, (size_t)n) || append(b, text, length) || append(b, "\n", 1) ? -1 : 0;
}

/* The variables a record holds: the library path and the stand-ins' own options. */
static int recorded(const char* entry) {
    return strncmp(entry, "LD_LIBRARY_PATH=", 16) == 0 || strncmp(entry, "TARNWICK_", 9) == 0;
}

static int append_environment(struct buffer* b) {
    char* environment = standin_environment();
    if (!environment)
        return -1;
    int failed = 0;
    /* The block ends with an empty text, so *entry is 0 there; each step skips one entry and its
       NUL. */
    for (const char* entry = environment; *entry && !failed; entry += strlen(entry) + 1)
        if (recorded(entry))
            failed = append_text(b, "env", entry);
    free(environment);
    return failed;
}

int standin_log_start(int argc, char** argv) {
    char* path = standin_log_path();
    if (!path)
        return 0;

    char* cwd = standin_working_dir();
    struct buffer b = {0};
    char line[64];
    int failed = append(&b, "record\n", 7);
    int n = snprintf(line, sizeof line, "pid %lld\n", standin_pid());
    failed = failed || append(&b, line, (size_t)n);
    /* An unreadable working directory is recorded as an empty text rather than failing the record. */
    failed = failed || append_text(&b, "cwd", cwd ? cwd : "");
    n = snprintf(line, sizeof line, "argc %d\n", argc);
    failed = failed || append(&b, line, (size_t)n);
    for (int i = 0; i < argc && !failed; ++i)
        failed = append_text(&b, "arg", argv[i]);
    failed = failed || append_environment(&b);
    failed = failed || append(&b, "end\n", 4);
    free(cwd);

    int ok = !failed && standin_append(path, b.data, b.size) == 0;
    if (!ok)
        fprintf(stderr, "%s: cannot write the start record to %s\n", argc > 0 ? argv[0] : "stand-in", path);
    free(b.data);
    free(path);
    return ok ? 0 : -1;
}
