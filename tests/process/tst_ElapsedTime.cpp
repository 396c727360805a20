// Calendar-aware elapsed units and the uptime text.
#include "core/process/ElapsedTime.h"

#include <QTest>

using namespace tw;

// Lets TimeUnit be a QTest data column.
Q_DECLARE_METATYPE(tw::TimeUnit)

namespace {
QDateTime at(const char* text) {
    // Text with no zone is read as local time; text that does not parse gives an invalid
    // QDateTime.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}
} // namespace

class tst_ElapsedTime : public QObject {
    Q_OBJECT
private slots:
    void elapsedUnits_data();
    void elapsedUnits();
    // Reuses every elapsedUnits row: swapping the two moments must give exactly the negated count.
    void reversedMomentsGiveTheNegative_data() { elapsedUnits_data(); }
    void reversedMomentsGiveTheNegative();
    void uptime_data();
    void uptime();
};

void tst_ElapsedTime::elapsedUnits_data() {
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("second");
    QTest::addColumn<TimeUnit>("unit");
    QTest::addColumn<int>("count");

    const auto row = [](const char* name, const char* first, const char* second, TimeUnit unit, int count) {
        QTest::newRow(name) << at(first) << at(second) << unit << count;
    };
    row("same moment", "2024-05-01T10:00:00", "2024-05-01T10:00:00", TimeUnit::Seconds, 0);
    row("hours within a day", "2024-05-01T10:00:00", "2024-05-01T12:34:56", TimeUnit::Hours, 2);
    row("minutes after the hours", "2024-05-01T10:00:00", "2024-05-01T12:34:56", TimeUnit::Minutes, 34);
    row("seconds after the minutes", "2024-05-01T10:00:00", "2024-05-01T12:34:56", TimeUnit::Seconds, 56);
    // 31 March + 1 month gives 30 April, which is past 15 April, so no whole month has passed;
    // stepping back a month from 30 April lands on 30 March.
    row("31 March + 1 month overshoots to 30 April", "2023-03-31T10:00:00", "2023-04-15T10:00:00",
        TimeUnit::Months, 0);
    // Days run from that 30 March: one day to 31 March plus 15 to 15 April gives 16, not 15.
    row("days from 30 March after the step back", "2023-03-31T10:00:00", "2023-04-15T10:00:00",
        TimeUnit::Days, 16);
    // 1 January + 1 month is 1 February, not past 10 February, so 1 month; from 1 February to 10
    // February is 9 days.
    row("40 days after 1 January: months", "2023-01-01T00:00:00", "2023-02-10T00:00:00", TimeUnit::Months, 1);
    row("40 days after 1 January: days", "2023-01-01T00:00:00", "2023-02-10T00:00:00", TimeUnit::Days, 9);
    row("31 January + 1 month is 28 February", "2023-01-31T00:00:00", "2023-02-28T00:00:00", TimeUnit::Months,
        1);
    row("leap year: 31 January + 1 month is 29 February", "2024-01-31T00:00:00", "2024-02-29T00:00:00",
        TimeUnit::Months, 1);
    // 31 January + 1 month overshoots to 29 February; the step back lands on 29 January
    row("leap year: days after the step back to 29 January", "2024-01-31T00:00:00", "2024-02-28T00:00:00",
        TimeUnit::Days, 30);
    // 29 February + 1 year has no 29 February, so it is 28 February 2025, which is not past the
    // second moment.
    row("29 February + 1 year is 28 February", "2024-02-29T00:00:00", "2025-02-28T00:00:00", TimeUnit::Years,
        1);
    row("across the year end: years", "2023-12-31T23:59:59", "2024-01-01T00:00:01", TimeUnit::Years, 0);
    // Only 2 seconds lie between the moments, though year, day, hour and minute fields all differ.
    row("across the year end: seconds", "2023-12-31T23:59:59", "2024-01-01T00:00:01", TimeUnit::Seconds, 2);
    // 2000-03-01 + 24 years is 2024-03-01; +25 would be 2025-03-01, past the end, so 24; then + 11
    // months is 2025-02-01, and 27 days remain to 28 February.
    row("many years", "2000-03-01T00:00:00", "2025-02-28T00:00:00", TimeUnit::Years, 24);
    row("months after many years", "2000-03-01T00:00:00", "2025-02-28T00:00:00", TimeUnit::Months, 11);
    row("days after many years", "2000-03-01T00:00:00", "2025-02-28T00:00:00", TimeUnit::Days, 27);
    // Only 0.2 s elapse, yet the count is 1: the milliseconds do not enter the count.
    row("fractions of a second do not count", "2024-05-01T10:00:00.900", "2024-05-01T10:00:01.100",
        TimeUnit::Seconds, 1);
}

void tst_ElapsedTime::elapsedUnits() {
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, second);
    QFETCH(TimeUnit, unit);
    QFETCH(int, count);
    QCOMPARE(ElapsedUnits(first, second, unit), count);
}

void tst_ElapsedTime::reversedMomentsGiveTheNegative() {
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, second);
    QFETCH(TimeUnit, unit);
    QFETCH(int, count);
    QCOMPARE(ElapsedUnits(second, first, unit), -count);
}

void tst_ElapsedTime::uptime_data() {
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");

    // Days come first and hold everything above them: months are not shown on their own.
    QTest::newRow("same day") << at("2024-05-01T10:00:00") << at("2024-05-01T12:34:56")
                              << "0 Days, 2 Hours, 34 Minutes, and 56 Seconds";
    QTest::newRow("month end") << at("2023-03-31T10:00:00") << at("2023-04-15T10:00:00")
                               << "16 Days, 0 Hours, 0 Minutes, and 0 Seconds";
    // An invalid start counts from 30 December 1899 00:00: to 31 December 1899 01:02:03 is 1 day,
    // 1 hour, 2 minutes and 3 seconds.
    QTest::newRow("never started: from 30 December 1899")
        << QDateTime() << at("1899-12-31T01:02:03") << "1 Days, 1 Hours, 2 Minutes, and 3 Seconds";
    // A start 1 h 30 min after now gives each unit with its own sign: 0 days, -1 hours, -30
    // minutes, 0 seconds.
    QTest::newRow("start in the future") << at("2024-05-01T12:00:00") << at("2024-05-01T10:30:00")
                                         << "0 Days, -1 Hours, -30 Minutes, and 0 Seconds";
}

void tst_ElapsedTime::uptime() {
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QCOMPARE(uptimeText(start, now), text);
}

QTEST_GUILESS_MAIN(tst_ElapsedTime)
#include "tst_ElapsedTime.moc"
