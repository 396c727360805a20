#pragma once

#include <QDateTime>
#include <QString>

namespace tw {

// The units of ElapsedUnits, largest first.
enum class TimeUnit { Years = 1, Months, Days, Hours, Minutes, Seconds };

// Whole units of `unit` between two local moments, after every larger unit has been taken away
// (AgeCalc). Calendar steps keep the day of the month or fall back to the month's last day; both
// moments count to the second, as wall-clock times. Negative when `second` is earlier than `first`.
int ElapsedUnits(const QDateTime& first, const QDateTime& second, TimeUnit unit);

// The moment an uptime counts from before any server was started: midnight at the start of
// 30 December 1899.
QDateTime uptimeEpoch();

// "D Days, H Hours, M Minutes, and S Seconds" from `start` (invalid: uptimeEpoch()) to `now`.
QString uptimeText(const QDateTime& start, const QDateTime& now);

} // namespace tw
