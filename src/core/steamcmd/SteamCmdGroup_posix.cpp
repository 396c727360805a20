#include "core/steamcmd/SteamCmdGroup.h"

#include <QProcess>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace tw {

void startInOwnGroup(QProcess& process) {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void endOwnGroup(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    // The group is the one this process leads: while it runs, its number is not anyone else's.
    const pid_t leader = static_cast<pid_t>(process.processId());
    if (leader > 0)
        ::kill(-leader, SIGKILL);
    process.kill();
}

} // namespace tw
