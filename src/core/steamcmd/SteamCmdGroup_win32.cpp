#include "core/steamcmd/SteamCmdGroup.h"

#include <QProcess>

namespace tw {

void startInOwnGroup(QProcess&) {}

void endOwnGroup(QProcess& process) {
    if (process.state() != QProcess::NotRunning)
        process.kill(); // TerminateProcess on the handle of the process started here
}

} // namespace tw
