#include "core/process/ElapsedTime.h"

#include <QTimeZone>

namespace tw {

namespace {

// The moment's date and time of day to the second, as a wall-clock value on which every day has
// 24 hours (daylight-saving shifts do not stretch or shrink the count).
QDateTime wallClock(const QDateTime& moment) {
    const QTime time = moment.time();
    return QDateTime(moment.date(), QTime(time.hour(), time.minute(), time.second()), QTimeZone::utc());
}

QDateTime step(const QDateTime& moment, TimeUnit unit, int count) {
    switch (unit) {
    case TimeUnit::Years:
        return moment.addYears(count); // 29 February falls back to 28 February
    case TimeUnit::Months:
        return moment.addMonths(count); // a missing day falls back to the month's last day
    case TimeUnit::Days:
        return moment.addDays(count);
    case TimeUnit::Hours:
        return moment.addSecs(qint64{count} * 3600);
    case TimeUnit::Minutes:
        return moment.addSecs(qint64{count} * 60);
    case TimeUnit::Seconds:
        break;
    }
    return moment.addSecs(count);
}

// Whole steps of `unit` from `early` up to `late`; `early` ends on the last step not past `late`.
int takeAway(QDateTime& early, const QDateTime& late, TimeUnit unit) {
    if (unit == TimeUnit::Seconds)
        return static_cast<int>(early.secsTo(late));
    int count = 0;
    while (early <= late) {
        early = step(early, unit, 1);
        ++count;
    }
    early = step(early, unit, -1);
    return count - 1;
}

} // namespace

int ElapsedUnits(const QDateTime& first, const QDateTime& second, TimeUnit unit) {
    const QDateTime from = wallClock(first);
    const QDateTime to = wallClock(second);
    const bool backwards = to < from;
    QDateTime early = backwards ? to : from;
    const QDateTime late = backwards ? from : to;

    int count = 0;
    for (int k = static_cast<int>(TimeUnit::Years); k <= static_cast<int>(unit); ++k)
        count = takeAway(early, late, static_cast<TimeUnit>(k));
    return backwards ? -count : count;
}

QDateTime uptimeEpoch() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString uptimeText(const QDateTime& start, const QDateTime& now) {
    const QDateTime from = start.isValid() ? start : uptimeEpoch();
    return QStringLiteral("%1 Days, %2 Hours, %3 Minutes, and %4 Seconds")
        .arg(ElapsedUnits(from, now, TimeUnit::Days))
        .arg(ElapsedUnits(from, now, TimeUnit::Hours))
        .arg(ElapsedUnits(from, now, TimeUnit::Minutes))
        .arg(ElapsedUnits(from, now, TimeUnit::Seconds));
}

} // namespace tw
