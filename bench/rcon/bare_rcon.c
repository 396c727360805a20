/* bare_rcon PORT PASSWORD COMMAND: the remote console's exchange at its barest (raw_rcon.h), as a
 * whole program: prints the reply, exits 1 without one. The baseline of `tarnwick rcon`. */
#include "raw_rcon.h"

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: bare_rcon PORT PASSWORD COMMAND\n");
        return 2;
    }
    static char reply[65536];
    long size = raw_rcon((unsigned short)atoi(argv[1]), argv[2], argv[3], 150, reply, sizeof reply);
    if (size < 0)
        return 1;
    fwrite(reply, 1, (size_t)size, stdout);
    return 0;
}
