/*
 * Prints the start banner: a started line on standard output, the map on standard error, then any
 * numbered lines and a ready line, flushing each stream so a reader sees it at once.
 */
#include "standin_console.h"

#include "standin_options.h"
#include "standin_os.h"

#include <stdio.h>

void standin_print_start(int argc, char** argv) {
    standin_survive_closed_output();
    printf("Server stand-in started\n");
    fflush(stdout);
    fprintf(stderr, "Map: %s\n", standin_argument(argc, argv, "+map", "crossfire"));
    fflush(stderr);
    /* An unset or invalid option gives -1, so the loop prints nothing. */
    long long lines = standin_option_ms("TARNWICK_STANDIN_PRINT_LINES");
    for (long long i = 1; i <= lines; ++i)
        printf("line %lld\n", i);
    printf("Server ready\n");
    fflush(stdout);
}
