# cmake -DTEMPLATE=<tarnwickd@.service.in> -DTARNWICKD=<program> -DOUTPUT=<unit> -P ConfigureSystemdUnit.cmake
# Writes the systemd unit of the headless supervisor, running the program TARNWICKD. The install
# includes it with the installed program's path; the unit's test runs it with a program of its own.
# The path is written into the unit as it is, so it must be absolute and free of the characters
# systemd gives a meaning ($, %, quotes, backslashes).
if(NOT TARNWICKD MATCHES "^/[A-Za-z0-9/._+@ -]*$")
    message(FATAL_ERROR "The systemd unit cannot run '${TARNWICKD}': it needs an absolute path of letters, "
                        "digits, blanks and / . _ + @ -")
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
