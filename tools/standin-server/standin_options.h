/* The stand-in server's timing options, given in milliseconds through the environment. */
#pragma once

/* The value of the option `name` (e.g. "TARNWICK_STANDIN_EXIT_AFTER_MS"), or -1 when it is not set.
 * A value that is not a number of milliseconds is reported on stderr and taken as not set. */
long long standin_option_ms(const char* name);
