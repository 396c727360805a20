/* Win32 helpers of the stand-in programs. */
#pragma once

/* The process's command line (GetCommandLineW) split by CommandLineToArgvW, as UTF-8, ended by a
 * NULL entry; NULL on failure. Free with standin_free_argv. */
char** standin_utf8_argv(int* argc);
void standin_free_argv(char** argv);
