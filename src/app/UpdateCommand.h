#pragma once

#include <optional>

namespace tw {

// The command line that installs or updates the server with SteamCMD:
//     tarnwick update [--validate] [--folder DIR]
//     tarnwick install SERVERDIR [--folder DIR]
// Nothing when the first argument is neither command. `update` goes to the running supervisor of
// the Half-Life folder when there is one (it holds supervision and starts the server again), and
// otherwise holds the folder itself while it updates. `install` installs into an empty SERVERDIR and
// then makes it the Half-Life folder, as Find does. Progress goes to standard output, one line each
// time the stage, the run or the whole percentage changes; Ctrl+C cancels, putting the files back.
// The launcher folder is --folder DIR or found as the programs find their files. Exit status: 0 done,
// 1 failed or cancelled, 2 a usage error.
std::optional<int> runUpdateCommand(int argc, char** argv);

} // namespace tw
