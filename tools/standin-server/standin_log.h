/* The record a stand-in program appends to the file named by TARNWICK_STANDIN_LOG when it starts.
 *
 *   record\n
 *   pid <decimal>\n
 *   cwd <byte count>:<bytes>\n
 *   argc <decimal>\n
 *   arg <byte count>:<bytes>\n        one line per argument, argv[0] first
 *   env <byte count>:NAME=VALUE\n     one line per variable recorded: LD_LIBRARY_PATH and every
 *                                    TARNWICK_* variable, in the order of the environment
 *   end\n
 *
 * Every text is preceded by its length in bytes, so blanks, quotes, newlines and any other bytes
 * come back exactly. StandinLog.h reads these records in C++. */
#pragma once

/* Appends the record for this process; does nothing when TARNWICK_STANDIN_LOG is not set.
 * Returns 0 on success or when there is nothing to do, -1 when the record could not be written. */
int standin_log_start(int argc, char** argv);
