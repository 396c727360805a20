/* Stand-in for SteamCMD. It understands
 *     +force_install_dir DIR +login anonymous +app_update 90 [validate] +quit
 * prints the lines SteamCMD prints while it installs or updates app 90, and writes what an install
 * makes in DIR: the server program (a placeholder hlds_linux, or hlds.exe on Windows), the mod folder
 * cstrike with liblist.gam, server.cfg, mapcycle.txt and motd.txt, and steamapps/appmanifest_90.acf.
 * A file that exists is left alone, except that `validate` writes server.cfg and mapcycle.txt again
 * (as SteamCMD's validation puts the shipped files back), and a new build writes every shipped file.
 *
 * Options, from the environment:
 *   STEAMCMD_STANDIN_LOG=FILE        appends the argument vector, one argument a line, then "--"
 *   STEAMCMD_STANDIN_FAIL_RUNS=N     the first N runs stop half-way with
 *                                    "Error! App '90' state is 0x202 after update job."
 *   STEAMCMD_STANDIN_SHORT_RUNS=N    the first N runs say success but leave out liblist.gam
 *   STEAMCMD_STANDIN_RUNS=FILE       where the runs are counted across processes (default
 *                                    DIR/steamapps/standin-runs)
 *   STEAMCMD_STANDIN_PROGRESS=N      N "Update state (0x61) downloading" lines (default 5)
 *   STEAMCMD_STANDIN_HANG=1          writes the files, prints half of the progress lines and waits
 *                                    until it is killed
 *   STEAMCMD_STANDIN_PID=FILE        writes its process id there
 *   STEAMCMD_STANDIN_SERVER=FILE     the server program it installs is a copy of FILE (a stand-in
 *                                    server), not a placeholder
 *   STEAMCMD_STANDIN_LINE_MS=N       waits N ms after each progress line
 *   STEAMCMD_STANDIN_BUILD=TEXT      the build it installs (default 1); its shipped files name it
 * It ends with status 0, as SteamCMD does after most failed updates; status 2 for arguments it does
 * not understand. */
#ifndef _WIN32
#define _POSIX_C_SOURCE 200809L
#endif
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <direct.h>
#include <process.h>
#include <windows.h>
#define getpid _getpid
#define standin_mkdir(path) _mkdir(path)
static void standin_sleep_ms(unsigned ms) {
    Sleep(ms);
}
static const char* const server_program = "hlds.exe";
#else
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#define standin_mkdir(path) mkdir(path, 0755)
static void standin_sleep_ms(unsigned ms) {
    struct timespec wait = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    nanosleep(&wait, NULL);
}
static const char* const server_program = "hlds_linux";
#endif

#define PATH_CAPACITY 4096

static void say(const char* line) {
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

static long env_number(const char* name, long fallback) {
    const char* text = getenv(name);
    if (!text || !*text)
        return fallback;
    return strtol(text, NULL, 10);
}

static const char* env_text(const char* name, const char* fallback) {
    const char* text = getenv(name);
    return text && *text ? text : fallback;
}

static int join(char* out, const char* folder, const char* name) {
    int n = snprintf(out, PATH_CAPACITY, "%s/%s", folder, name);
    return n > 0 && n < PATH_CAPACITY ? 0 : -1;
}

static int make_folder(const char* path) {
    return standin_mkdir(path) == 0 || errno == EEXIST ? 0 : -1;
}

static int file_exists(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f)
        return 0;
    fclose(f);
    return 1;
}

static int write_bytes(const char* path, const char* bytes, size_t size) {
    FILE* f = fopen(path, "wb");
    if (!f)
        return -1;
    int ok = fwrite(bytes, 1, size, f) == size;
    ok = fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

static int write_file(const char* path, const char* text) {
    return write_bytes(path, text, strlen(text));
}

/* Writes a copy of the file at `source` to `path`. */
static int copy_file(const char* path, const char* source) {
    FILE* f = fopen(source, "rb");
    if (!f)
        return -1;
    size_t capacity = 1 << 16, size = 0;
    char* bytes = malloc(capacity);
    size_t got;
    while (bytes && (got = fread(bytes + size, 1, capacity - size, f)) > 0) {
        size += got;
        if (size == capacity) {
            char* larger = realloc(bytes, capacity * 2);
            if (!larger) {
                free(bytes);
                bytes = NULL;
                break;
            }
            bytes = larger;
            capacity *= 2;
        }
    }
    fclose(f);
    int result = bytes ? write_bytes(path, bytes, size) : -1;
    free(bytes);
    return result;
}

static void log_arguments(int argc, char** argv) {
    const char* path = getenv("STEAMCMD_STANDIN_LOG");
    if (!path || !*path)
        return;
    FILE* f = fopen(path, "ab");
    if (!f)
        return;
    for (int i = 1; i < argc; ++i)
        fprintf(f, "%s\n", argv[i]);
    fputs("--\n", f);
    fclose(f);
}

/* This run's number (1 for the first), counted in `counter`; 1 when it cannot be counted. */
static long count_run(const char* counter) {
    long runs = 0;
    FILE* f = fopen(counter, "rb");
    if (f) {
        if (fscanf(f, "%ld", &runs) != 1)
            runs = 0;
        fclose(f);
    }
    ++runs;
    char text[32];
    snprintf(text, sizeof text, "%ld\n", runs);
    write_file(counter, text);
    return runs;
}

static void progress(long from, long to, long total) {
    const long bytes = 1048576L;
    const long wait = env_number("STEAMCMD_STANDIN_LINE_MS", 0);
    for (long i = from; i < to; ++i) {
        double percent = 100.0 * (double)(i + 1) / (double)(total + 1);
        long done = (long)((double)bytes * percent / 100.0);
        printf(" Update state (0x61) downloading, progress: %.2f (%ld / %ld)\n", percent, done, bytes);
        fflush(stdout);
        if (wait > 0)
            standin_sleep_ms((unsigned)wait);
    }
}

struct shipped {
    const char* name;
    const char* text; /* printf format with the build as its one argument */
    int validated;    /* validate writes it again */
};

static const struct shipped shipped_files[] = {
    {"cstrike/server.cfg", "// server.cfg shipped with build %s\nhostname \"Counter-Strike 1.6 Server\"\n",
     1},
    {"cstrike/mapcycle.txt", "de_dust2\nde_inferno\ncs_office\n// build %s\n", 1},
    {"cstrike/motd.txt", "Welcome to a Counter-Strike server (build %s).\n", 0},
    {"cstrike/liblist.gam", "game \"Counter-Strike\"\ngamedll_linux \"dlls/cs.so\"\nversion \"%s\"\n", 1},
};

/* Writes the shipped files as this run should; -1 when a file could not be written. */
static int write_install(const char* dir, const char* build, int validate, int new_build,
                         int leave_out_liblist) {
    char path[PATH_CAPACITY];
    char text[512];
    if (join(path, dir, "cstrike") || make_folder(path))
        return -1;
    if (join(path, dir, "steamapps") || make_folder(path))
        return -1;
    if (join(path, dir, server_program))
        return -1;
    snprintf(text, sizeof text, "placeholder server program, build %s\n", build);
    const char* server = getenv("STEAMCMD_STANDIN_SERVER");
    if ((validate || new_build || !file_exists(path)) &&
        (server && *server ? copy_file(path, server) : write_file(path, text)))
        return -1;
#ifndef _WIN32
    chmod(path, 0755);
#endif
    for (size_t i = 0; i < sizeof shipped_files / sizeof shipped_files[0]; ++i) {
        const struct shipped* file = &shipped_files[i];
        if (leave_out_liblist && strcmp(file->name, "cstrike/liblist.gam") == 0)
            continue;
        if (join(path, dir, file->name))
            return -1;
        if (!(validate && file->validated) && !new_build && file_exists(path))
            continue;
        snprintf(text, sizeof text, file->text, build);
        if (write_file(path, text))
            return -1;
    }
    if (join(path, dir, "steamapps/appmanifest_90.acf"))
        return -1;
    snprintf(text, sizeof text, "\"AppState\"\n{\n\t\"appid\"\t\t\"90\"\n\t\"buildid\"\t\t\"%s\"\n}\n",
             build);
    return write_file(path, text);
}

/* The build the folder holds, from its manifest; empty when none is installed. */
static void installed_build(const char* dir, char* out, size_t capacity) {
    char path[PATH_CAPACITY];
    out[0] = '\0';
    if (join(path, dir, "steamapps/appmanifest_90.acf"))
        return;
    FILE* f = fopen(path, "rb");
    if (!f)
        return;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        const char* key = strstr(line, "\"buildid\"");
        if (!key)
            continue;
        const char* open = strchr(key + 9, '"');
        const char* close = open ? strchr(open + 1, '"') : NULL;
        if (open && close && (size_t)(close - open - 1) < capacity) {
            memcpy(out, open + 1, (size_t)(close - open - 1));
            out[close - open - 1] = '\0';
        }
    }
    fclose(f);
}

int main(int argc, char** argv) {
    const char* dir = NULL;
    int anonymous = 0, update = 0, validate = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "+force_install_dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else if (strcmp(argv[i], "+login") == 0 && i + 1 < argc)
            anonymous = strcmp(argv[++i], "anonymous") == 0;
        else if (strcmp(argv[i], "+app_update") == 0 && i + 1 < argc && strcmp(argv[i + 1], "90") == 0) {
            update = 1;
            ++i;
            if (i + 1 < argc && strcmp(argv[i + 1], "validate") == 0) {
                validate = 1;
                ++i;
            }
        } else if (strcmp(argv[i], "+quit") != 0) {
            fprintf(stderr, "steamcmd stand-in: unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    log_arguments(argc, argv);
    const char* pid_file = getenv("STEAMCMD_STANDIN_PID");
    if (pid_file && *pid_file) {
        char text[32];
        snprintf(text, sizeof text, "%ld\n", (long)getpid());
        write_file(pid_file, text);
    }
    say("Redirecting stderr to 'steamcmd-standin/logs/stderr.txt'");
    say("[  0%] Checking for available updates...");
    say("[----] Verifying installation...");
    say("Steam Console Client (c) Valve Corporation - version 1700000000");
    say("-- type 'quit' to exit --");
    say("Loading Steam API...OK");
    if (!dir || !update) {
        say("Nothing to do.");
        return 0;
    }
    if (!anonymous) {
        say("FAILED (No Connection)");
        return 0;
    }
    say("Connecting anonymously to Steam Public...OK");
    say("Waiting for client config...OK");
    say("Waiting for user info...OK");

    char counter[PATH_CAPACITY];
    if (make_folder(dir) == 0 && join(counter, dir, "steamapps") == 0)
        make_folder(counter);
    const char* counter_path = getenv("STEAMCMD_STANDIN_RUNS");
    if (!counter_path || !*counter_path) {
        if (join(counter, dir, "steamapps/standin-runs"))
            return 2;
        counter_path = counter;
    }
    const long run = count_run(counter_path);
    const long lines = env_number("STEAMCMD_STANDIN_PROGRESS", 5);
    const char* build = env_text("STEAMCMD_STANDIN_BUILD", "1");
    char before[64];
    installed_build(dir, before, sizeof before);
    const int new_build = before[0] != '\0' && strcmp(before, build) != 0;

    say(" Update state (0x3) reconfiguring, progress: 0.00 (0 / 0)");
    if (env_number("STEAMCMD_STANDIN_HANG", 0)) {
        write_install(dir, build, validate, new_build, 0);
        progress(0, lines / 2, lines);
        for (;;)
            standin_sleep_ms(1000);
    }
    if (run <= env_number("STEAMCMD_STANDIN_FAIL_RUNS", 0)) {
        progress(0, lines / 2, lines);
        char path[PATH_CAPACITY];
        if (join(path, dir, server_program) == 0)
            write_file(path, "partly downloaded\n");
        say("Error! App '90' state is 0x202 after update job.");
        return 0;
    }
    progress(0, lines, lines);
    if (validate)
        printf(" Update state (0x81) verifying update, progress: 100.00 (1048576 / 1048576)\n");
    if (write_install(dir, build, validate, new_build, run <= env_number("STEAMCMD_STANDIN_SHORT_RUNS", 0))) {
        say("Error! App '90' state is 0x602 after update job.");
        return 0;
    }
    say("Success! App '90' fully installed.");
    return 0;
}
