#pragma once

#include "core/settings/ServerSettings.h"

#include <QDateTime>
#include <QString>

namespace tw {

// When the next planned restart is due after `now`: daily at the "Restart At" time (today when it
// is still to come, else tomorrow), or `everyHours` after the server's start (`serverStart`; when
// that is unknown, after `now`). Invalid when the settings give no time.
QDateTime nextPlannedRestart(const PlannedRestartSettings& settings, const QDateTime& now,
                             const QDateTime& serverStart);

// The time left as the players read it: "10 min", "1 min", "10 s" (minutes rounded up).
QString timeLeftText(qint64 seconds);

// The warning the players get `secondsLeft` before the restart: the text with %1 as timeLeftText
// (a text without %1 gets the time left after it).
QString warningMessage(const QString& text, qint64 secondsLeft);

} // namespace tw
