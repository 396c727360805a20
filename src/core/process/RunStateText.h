#pragma once

#include <QString>
#include <QTime>
#include <chrono>

namespace tw {

// The texts of the caption and the tray tip for the server's state; each fits the tray tip's 63
// characters.
QString idleText();
// "Tarnwick: Running", or with restarts "Tarnwick: Running (restarted 2 times, last 14:02)".
QString runningText(int restarts, QTime lastRestart);
// "Tarnwick: Restarting in 30 s (3 quick exits)"; the wait is rounded up to whole seconds.
QString restartingText(std::chrono::milliseconds wait, int quickExits);
// Told when the server program could not be started.
QString startErrorText();
// Told when a start is refused because this folder's server runs.
QString alreadyRunningText();
// " (restarted 2 times, last 14:02)", or nothing before the first restart.
QString restartsNote(int restarts, QTime lastRestart);

} // namespace tw
