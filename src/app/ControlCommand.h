#pragma once

#include <optional>

namespace tw {

// The command line that reaches a running supervisor:
//     tarnwick status|start|stop|restart|players [--json] [--folder DIR]
//     tarnwick rcon "COMMAND" [--json] [--folder DIR]
// Nothing when the first argument names no command (it is then the window's to start); otherwise
// runs the command, with no more than a QCoreApplication (no display is needed), and gives its exit
// status, after the LSB habit:
// - status: 0 when the server runs, 3 when it does not or no supervisor runs, 4 when that cannot be
//   told (no Half-Life folder set, no answer);
// - start, stop, restart, rcon, players: 0 when done, 3 when no supervisor runs, 1 when refused or
//   failed; rcon prints the server's reply, players one line for each player (name, score, time);
// - 2 for a usage error, with the usage on standard error.
// The supervisor is the one of the Half-Life folder in hlds.cfg of the launcher folder, found as
// the programs find their files (the working folder or the program's folder when it holds Mods.txt,
// else the per-user config folder), or of the folder given by --folder DIR. --json prints the
// supervisor's answer as one JSON line.
std::optional<int> runControlCommand(int argc, char** argv);

} // namespace tw
