/*
 * Works out when the next planned restart is due and builds the players' warning text, which uses
 * timeLeftText for the time left.
 */
#include "core/schedule/PlannedRestartRules.h"

#include <QTime>

namespace tw {

QDateTime nextPlannedRestart(const PlannedRestartSettings& settings, const QDateTime& now,
                             const QDateTime& serverStart) {
    if (settings.everyHours > 0) {
        const QDateTime from = serverStart.isValid() ? serverStart : now;
        QDateTime due = from.addSecs(qint64(settings.everyHours) * 3600);
        // Steps forward in whole periods from the start, so the start's rhythm is kept: started at
        // 08:00 with everyHours 6, at 15:30 the 14:00 slot is passed and 20:00 is returned.
        while (due <= now)
            due = due.addSecs(qint64(settings.everyHours) * 3600);
        return due;
    }
    const QTime at = QTime::fromString(settings.at, QStringLiteral("HH:mm"));
    if (!at.isValid())
        return {};
    QDateTime due(now.date(), at, now.timeSpec());
    // A time equal to now counts as passed and moves to tomorrow.
    if (due <= now)
        due = QDateTime(now.date().addDays(1), at, now.timeSpec());
    return due;
}

QString timeLeftText(qint64 seconds) {
    // Minutes round up: 61 seconds gives (61 + 59) / 60 = 2 min, and 60 gives exactly 1 min.
    if (seconds >= 60)
        return QStringLiteral("%1 min").arg((seconds + 59) / 60);
    return QStringLiteral("%1 s").arg(std::max<qint64>(seconds, 0));
}

QString warningMessage(const QString& text, qint64 secondsLeft) {
    const QString left = timeLeftText(secondsLeft);
    // Every %1 in the text is replaced, not just the first.
    if (text.contains(QStringLiteral("%1")))
        return QString(text).replace(QStringLiteral("%1"), left);
    return text + QLatin1Char(' ') + left;
}

} // namespace tw
