/*
 * Builds the fixed status texts shown for the server's state, adding a restart note when there
 * have been restarts.
 */
#include "core/process/RunStateText.h"

namespace tw {

QString idleText() {
    return QStringLiteral("Tarnwick: Idle");
}

QString startErrorText() {
    return QStringLiteral("Error Starting Dedicated Server");
}

QString alreadyRunningText() {
    return QStringLiteral("The server of this Half-Life folder is already running.");
}

QString restartsNote(int restarts, QTime lastRestart) {
    // Zero or fewer restarts add nothing, so runningText stays plain.
    if (restarts <= 0)
        return {};
    return QStringLiteral(" (restarted %1 %2, last %3)")
        .arg(restarts)
        .arg(restarts == 1 ? QStringLiteral("time") : QStringLiteral("times"))
        .arg(lastRestart.toString(QStringLiteral("HH:mm")));
}

QString runningText(int restarts, QTime lastRestart) {
    return QStringLiteral("Tarnwick: Running") + restartsNote(restarts, lastRestart);
}

QString restartingText(std::chrono::milliseconds wait, int quickExits) {
    // Rounds up: 1500 ms gives (1500 + 999) / 1000 = 2 s, and 1 ms gives 1 s.
    const auto seconds = (wait.count() + 999) / 1000;
    return QStringLiteral("Tarnwick: Restarting in %1 s (%2 quick exits)").arg(seconds).arg(quickExits);
}

} // namespace tw
