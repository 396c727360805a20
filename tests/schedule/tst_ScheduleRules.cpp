// The schedule's rules over plain values: the daily time window, the weekday boxes and the
// decision one tick takes from them.
#include "core/schedule/ScheduleRules.h"

#include <QLocale>
#include <QTest>

using namespace tw::schedule;

// Registers ScheduleAction so that it can serve as a QTest column type and be read with QFETCH.
Q_DECLARE_METATYPE(tw::schedule::ScheduleAction)

namespace {

// The value 2 is a greyed box. The "All Week" row and the grey-Sunday rows show that it matches
// its day, so with all seven grey every day matches.
constexpr DayBoxes allDaysGrey = {2, 2, 2, 2, 2, 2, 2};

// Copies the first seven values, Sunday first. The list must hold at least seven entries; any
// beyond seven are ignored.
DayBoxes dayBoxes(const QList<int>& values) {
    DayBoxes days{};
    std::copy_n(values.begin(), days.size(), days.begin());
    return days;
}

// A date in the week of 7 January 2024, which begins on a Sunday: Sunday + n days.
QDate dayOfTestWeek(int daysAfterSunday) {
    // For example, dayOfTestWeek(3) is Wednesday, 10 January 2024, and dayOfTestWeek(6) is
    // Saturday.
    return QDate(2024, 1, 7).addDays(daysAfterSunday);
}

} // namespace

class tst_ScheduleRules : public QObject {
    Q_OBJECT

private slots:
    // days() changes the default locale, so each test function ends by restoring C. Otherwise
    // later rows would run under the last locale that was set.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void timeWindow_data();
    void timeWindow();
    void days_data();
    void days();
    void decision_data();
    void decision();
};

// The four texts are given as typed into the time boxes, leading spaces included, because the
// rules read them as text.
void tst_ScheduleRules::timeWindow_data() {
    QTest::addColumn<QString>("startHour");
    QTest::addColumn<QString>("startMinute");
    QTest::addColumn<QString>("stopHour");
    QTest::addColumn<QString>("stopMinute");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("open");

    // The window includes its start and excludes its stop: 8-17 is open at 08:00 and at 16:59 but
    // not at 17:00. When start and stop are both zero, the window is off and always open; 8-8 is
    // never open. When the start lies after the stop, the window wraps past midnight, so 22-6 is
    // open from 22:00 through 05:59.
    const struct {
        const char* name;
        // Each text is read by its leading number, so "8a" counts as 8 and an empty minute as 0.
        // When no box holds a number the window is off and open. A minute above 59 is still read
        // as a number. A start hour too large for any time of day makes the window wrap, which
        // leaves 08:00 open before the 17:00 stop.
        const char *startHour, *startMinute, *stopHour, *stopMinute;
        int hour, minute;
        bool open;
    } rows[] = {
        {"all zero at midnight", " 0", "00", " 0", "00", 0, 0, true},
        {"all zero in the afternoon", " 0", "00", " 0", "00", 15, 42, true},
        {"all zero as start-up texts", "0", "00", "0", "00", 23, 59, true},
        {"8-17 at 07:59", " 8", "00", " 17", "00", 7, 59, false},
        {"8-17 at 08:00", " 8", "00", " 17", "00", 8, 0, true},
        {"8-17 at 16:59", " 8", "00", " 17", "00", 16, 59, true},
        {"8-17 at 17:00", " 8", "00", " 17", "00", 17, 0, false},
        {"22-6 at 21:59", " 22", "00", " 6", "00", 21, 59, false},
        {"22-6 at 22:00", " 22", "00", " 6", "00", 22, 0, true},
        {"22-6 at 23:59", " 22", "00", " 6", "00", 23, 59, true},
        {"22-6 at 00:00", " 22", "00", " 6", "00", 0, 0, true},
        {"22-6 at 05:59", " 22", "00", " 6", "00", 5, 59, true},
        {"22-6 at 06:00", " 22", "00", " 6", "00", 6, 0, false},
        {"8-8 at 08:00", " 8", "00", " 8", "00", 8, 0, false},
        {"8-8 at 07:00", " 8", "00", " 8", "00", 7, 0, false},
        {"0-17:30 at 00:00", " 0", "00", " 17", " 30", 0, 0, true},
        {"0-17:30 at 17:29", " 0", "00", " 17", " 30", 17, 29, true},
        {"0-17:30 at 17:30", " 0", "00", " 17", " 30", 17, 30, false},
        {"8:05-8:30 at 08:04", " 8", "05", " 8", " 30", 8, 4, false},
        {"8:05-8:30 at 08:05", " 8", "05", " 8", " 30", 8, 5, true},
        {"8:05-8:30 at 08:30", " 8", "05", " 8", " 30", 8, 30, false},
        {"typed 8a to 17x, empty minutes", "8a", "", "17x", "", 8, 0, true},
        {"typed 8a to 17x, before it", "8a", "", "17x", "", 7, 59, false},
        {"texts without numbers switch the window off", "abc", "", " ", "-", 3, 0, true},
        {"hour 99 as stop keeps the window open to midnight", "22", "00", "99", "00", 23, 59, true},
        {"hour 99 as stop opens no earlier", "22", "00", "99", "00", 21, 59, false},
        {"minute 75 counts as a number", " 8", "75", " 9", "00", 8, 59, false},
        {"a huge start hour lies past every time of day", "99999999999999999999", "00", "17", "00", 8, 0,
         true},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.startHour << row.startMinute << row.stopHour << row.stopMinute
                                << QTime(row.hour, row.minute) << row.open;
}

void tst_ScheduleRules::timeWindow() {
    QFETCH(QString, startHour);
    QFETCH(QString, startMinute);
    QFETCH(QString, stopHour);
    QFETCH(QString, stopMinute);
    QFETCH(QTime, now);
    QFETCH(bool, open);

    // Every day is grey, so only the time decides the result. The action follows it: start the
    // watchdog when the window is open, nothing when it is closed.
    ScheduleInputs inputs;
    inputs.days = allDaysGrey;
    inputs.times = {startHour, startMinute, stopHour, stopMinute};
    // A Wednesday, so the grey boxes match.
    inputs.now = QDateTime(dayOfTestWeek(3), now);

    const ScheduleDecision decision = CheckSchedule(inputs);
    QCOMPARE(decision.TimeMatch, open);
    QVERIFY(decision.DayMatch);
    QCOMPARE(decision.action, open ? ScheduleAction::StartWatchdog : ScheduleAction::Nothing);
}

void tst_ScheduleRules::days_data() {
    // Each box holds 0 when clear, 1 when ticked, 2 when grey; both 1 and 2 match their day.
    QTest::addColumn<QList<int>>("boxes"); // Sunday ... Saturday
    QTest::addColumn<int>("daysAfterSunday");
    // The rows vary the default locale to show that neither the day match nor TodayName depends on
    // it.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("dayMatch");

    const QString english = QStringLiteral("en_US");
    QTest::newRow("Monday ticked, on Monday") << QList<int>{0, 1, 0, 0, 0, 0, 0} << 1 << english << true;
    QTest::newRow("Monday ticked, on Tuesday") << QList<int>{0, 1, 0, 0, 0, 0, 0} << 2 << english << false;
    QTest::newRow("Sunday grey, on Sunday") << QList<int>{2, 0, 0, 0, 0, 0, 0} << 0 << english << true;
    QTest::newRow("Sunday grey, on Saturday") << QList<int>{2, 0, 0, 0, 0, 0, 0} << 6 << english << false;
    QTest::newRow("Saturday ticked, on Saturday") << QList<int>{0, 0, 0, 0, 0, 0, 1} << 6 << english << true;
    QTest::newRow("no box set, on Wednesday") << QList<int>{0, 0, 0, 0, 0, 0, 0} << 3 << english << false;
    QTest::newRow("All Week, on Thursday") << QList<int>{2, 2, 2, 2, 2, 2, 2} << 4 << english << true;
    QTest::newRow("German, Monday ticked, on Monday")
        << QList<int>{0, 1, 0, 0, 0, 0, 0} << 1 << QStringLiteral("de_DE") << true;
    QTest::newRow("French, Friday ticked, on Thursday")
        << QList<int>{0, 0, 0, 0, 0, 1, 0} << 4 << QStringLiteral("fr_FR") << false;
    QTest::newRow("Japanese, Sunday ticked, on Sunday")
        << QList<int>{1, 0, 0, 0, 0, 0, 0} << 0 << QStringLiteral("ja_JP") << true;
}

void tst_ScheduleRules::days() {
    QFETCH(QList<int>, boxes);
    QFETCH(int, daysAfterSunday);
    QFETCH(QString, locale);
    QFETCH(bool, dayMatch);

    QLocale::setDefault(QLocale(locale));
    ScheduleInputs inputs;
    inputs.days = dayBoxes(boxes);
    inputs.now = QDateTime(dayOfTestWeek(daysAfterSunday), QTime(12, 0));

    const ScheduleDecision decision = CheckSchedule(inputs);
    QCOMPARE(decision.DayMatch, dayMatch);
    // TodayName is the C-locale day name in upper case, for example WEDNESDAY, whatever locale was
    // set. QDate::dayOfWeek gives Monday as 1 up to Sunday as 7, the numbering QLocale::dayName
    // takes.
    QCOMPARE(decision.TodayName, QLocale::c().dayName(inputs.now.date().dayOfWeek()).toUpper());
    QVERIFY(decision.TimeMatch); // all four times empty: the window is off
}

void tst_ScheduleRules::decision_data() {
    QTest::addColumn<bool>("todayTicked");
    QTest::addColumn<QString>("stopHour"); // window 8:00 to this hour; the clock reads 12:00
    // windowSeen is the server window found now and windowRecorded is the one started here; 0
    // means none. While open: start when none is seen, and do nothing when one is seen, whether it
    // is ours or not. While closed: stop whenever a window is recorded, even if none is seen, and
    // leave a foreign one alone.
    QTest::addColumn<quintptr>("windowSeen");
    QTest::addColumn<quintptr>("windowRecorded");
    QTest::addColumn<ScheduleAction>("action");

    // Two distinct nonzero handles; only whether one equals the recorded one matters.
    const quintptr server = 0x2a00007;
    const quintptr other = 0x3c00001;
    QTest::newRow("open, nothing running")
        << true << "17" << quintptr(0) << quintptr(0) << ScheduleAction::StartWatchdog;
    QTest::newRow("open, recorded server gone")
        << true << "17" << quintptr(0) << server << ScheduleAction::StartWatchdog;
    QTest::newRow("open, own server running") << true << "17" << server << server << ScheduleAction::Nothing;
    QTest::newRow("open, a server not started here")
        << true << "17" << other << quintptr(0) << ScheduleAction::Nothing;
    QTest::newRow("past the window, own server")
        << true << "11" << server << server << ScheduleAction::StopServer;
    QTest::newRow("day not set, own server")
        << false << "17" << server << server << ScheduleAction::StopServer;
    QTest::newRow("closed, stop found no window")
        << false << "17" << quintptr(0) << server << ScheduleAction::StopServer;
    QTest::newRow("closed, a server not started here")
        << false << "17" << other << quintptr(0) << ScheduleAction::Nothing;
}

void tst_ScheduleRules::decision() {
    QFETCH(bool, todayTicked);
    QFETCH(QString, stopHour);
    QFETCH(quintptr, windowSeen);
    QFETCH(quintptr, windowRecorded);
    QFETCH(ScheduleAction, action);

    ScheduleInputs inputs;
    inputs.now = QDateTime(dayOfTestWeek(2), QTime(12, 0));
    // Only Tuesday's box, index 2, is set or cleared, matching dayOfTestWeek(2).
    inputs.days = dayBoxes({0, 0, todayTicked ? 1 : 0, 0, 0, 0, 0});
    inputs.times = {QStringLiteral(" 8"), QStringLiteral("00"), stopHour, QStringLiteral("00")};
    inputs.ServerWindowSeen = windowSeen;
    inputs.ServerWindow = windowRecorded;

    QCOMPARE(CheckSchedule(inputs).action, action);
}

QTEST_GUILESS_MAIN(tst_ScheduleRules)
#include "tst_ScheduleRules.moc"
