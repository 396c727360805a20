#pragma once

class QProcess;

namespace tw {

// SteamCMD's launch scripts start the client as their child. SteamCMD is started at the head of a
// process group of its own, so that ending it ends what it started (Windows: the process itself).
void startInOwnGroup(QProcess& process);
// Ends the process started here and its group at once; nothing when it is not running.
void endOwnGroup(QProcess& process);

} // namespace tw
