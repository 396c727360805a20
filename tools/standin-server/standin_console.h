/* What a server stand-in prints when it starts, as a server's console shows it. */
#pragma once

/* Prints "Server stand-in started" to standard output and "Map: <+map argument>" to standard
 * error, then (TARNWICK_STANDIN_PRINT_LINES=n) the n lines "line 1" ... "line n" and "Server ready"
 * to standard output, at once. */
void standin_print_start(int argc, char** argv);
