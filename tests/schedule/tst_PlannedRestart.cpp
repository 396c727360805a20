// Planned restarts on an injected clock: when they fall due, the warnings the players get and when,
// the wait for an empty server and its deadline, a warning that cannot be sent, and no server.
#include "core/schedule/PlannedRestartRules.h"
#include "core/supervision/PlannedRestart.h"

#include <QSignalSpy>
#include <QTest>

using namespace tw;

class tst_PlannedRestart : public QObject {
    Q_OBJECT
private slots:
    void nextRestart_data();
    void nextRestart();
    void warningTexts_data();
    void warningTexts();
    void runs_data();
    void runs();
};

namespace {

// A fixed day, so that every time built by at() is the same on each run; the offsets in days count
// from it.
const QDate day(2026, 12, 13);

// Builds a time on the fixed day, shifted by days. The text must match HH:mm:ss exactly, for
// example at("04:00:00", 1) gives 04:00 on the following day.
QDateTime at(const char* time, int days = 0) {
    return QDateTime(day.addDays(days),
                     QTime::fromString(QString::fromLatin1(time), QStringLiteral("HH:mm:ss")));
}

} // namespace

void tst_PlannedRestart::nextRestart_data() {
    QTest::addColumn<QString>("restartAt");
    QTest::addColumn<int>("everyHours");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("serverStart");
    QTest::addColumn<QDateTime>("expected");
    // A daily time with no interval gives the next time that lies strictly after now. At exactly
    // 04:00 the restart moves to tomorrow, so a restart that falls due this second is not planned
    // again for the same second.
    QTest::newRow("later today") << "04:00" << 0 << at("01:00:00") << QDateTime() << at("04:00:00");
    QTest::newRow("past today: tomorrow")
        << "04:00" << 0 << at("05:00:00") << QDateTime() << at("04:00:00", 1);
    QTest::newRow("exactly now: tomorrow")
        << "04:00" << 0 << at("04:00:00") << QDateTime() << at("04:00:00", 1);
    // With an interval, the steps count from the server start: 09:30 + 6 h = 15:30 when it is
    // 10:00. At 22:00 the steps 15:30 and 21:30 are past, so the next one is 03:30 on the next
    // day.
    QTest::newRow("every 6 hours after the start")
        << "04:00" << 6 << at("10:00:00") << at("09:30:00") << at("15:30:00");
    QTest::newRow("every 6 hours, long running")
        << "04:00" << 6 << at("22:00:00") << at("09:30:00") << at("03:30:00", 1);
    // With no known start, the steps count from the daily time: 04:00, 06:00, 08:00, 10:00. The
    // step at 10:00 equals now, so it is skipped and 12:00 follows.
    QTest::newRow("every 2 hours, start unknown")
        << "04:00" << 2 << at("10:00:00") << QDateTime() << at("12:00:00");
    // An empty daily time plans nothing, and the result is an invalid QDateTime.
    QTest::newRow("no time") << "" << 0 << at("10:00:00") << QDateTime() << QDateTime();
}

void tst_PlannedRestart::nextRestart() {
    QFETCH(QString, restartAt);
    QFETCH(int, everyHours);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, serverStart);
    QFETCH(QDateTime, expected);
    PlannedRestartSettings settings;
    settings.at = restartAt;
    settings.everyHours = everyHours;
    QCOMPARE(nextPlannedRestart(settings, now, serverStart), expected);
}

void tst_PlannedRestart::warningTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");
    // The %1 becomes the time left. From 60 s upward it is shown in whole minutes rounded up, so
    // 61 s gives 2 min; below 60 s it is shown in seconds. A text without %1 gets a space and the
    // time added at its end.
    QTest::newRow("ten minutes") << "The server restarts in %1." << 600 << "The server restarts in 10 min.";
    QTest::newRow("minutes rounded up") << "Restart in %1" << 61 << "Restart in 2 min";
    QTest::newRow("seconds") << "Restart in %1" << 10 << "Restart in 10 s";
    QTest::newRow("no place for the time") << "Restart soon:" << 60 << "Restart soon: 1 min";
}

void tst_PlannedRestart::warningTexts() {
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QFETCH(QString, expected);
    QCOMPARE(warningMessage(text, seconds), expected);
}

// A story told on a clock that starts at 03:49:00 and is advanced second by second (each second a
// tick) to `until`; the restart is planned at 04:00.
void tst_PlannedRestart::runs_data() {
    QTest::addColumn<bool>("onlyWhenEmpty");
    QTest::addColumn<int>("players");
    QTest::addColumn<bool>("sayFails");
    QTest::addColumn<bool>("serverRuns");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QStringList>("said");    // "HH:mm:ss text"
    QTest::addColumn<QString>("restartedAt"); // empty: not restarted
    QTest::addColumn<int>("notesAboutFailure");

    // The four warnings come 10 min, 5 min, 1 min and 10 s before 04:00. The clock starts at
    // 03:49:00, so the first warning falls inside the run.
    const QStringList warnings{
        QStringLiteral("03:50:00 say Restart in 10 min"), QStringLiteral("03:55:00 say Restart in 5 min"),
        QStringLiteral("03:59:00 say Restart in 1 min"), QStringLiteral("03:59:50 say Restart in 10 s")};
    QTest::newRow("warned at each offset, then restarted")
        << false << 3 << false << true << "04:00:30" << warnings << "04:00:00" << 0;
    // Every send reports failure, yet the restart still happens at 04:00, and only one note about
    // it is counted although four warnings fail.
    QTest::newRow("warnings that cannot be sent: restarted all the same, told once")
        << false << 3 << true << true << "04:00:30" << warnings << "04:00:00" << 1;
    QTest::newRow("only when empty, and empty: restarted at once")
        << true << 0 << false << true << "04:00:30" << QStringList{} << "04:00:00" << 0;
    // With emptyWaitMinutes at 30, the deadline is 04:30, and until then nothing is said or
    // restarted while players stay.
    QTest::newRow("only when empty, players stay: no restart before the deadline")
        << true << 3 << false << true << "04:29:59" << QStringList{} << "" << 0;
    // Once the deadline passes, the restart is planned 10 min after it, at 04:40, so that the same
    // four warnings can still be given at their offsets.
    QTest::newRow("only when empty, players stay: warned and restarted after the deadline")
        << true << 3 << false << true << "04:41:00"
        << QStringList{QStringLiteral("04:30:00 say Restart in 10 min"),
                       QStringLiteral("04:35:00 say Restart in 5 min"),
                       QStringLiteral("04:39:00 say Restart in 1 min"),
                       QStringLiteral("04:39:50 say Restart in 10 s")}
        << "04:40:00" << 0;
    QTest::newRow("no server: nothing")
        << false << 3 << false << false << "04:00:30" << QStringList{} << "" << 0;
}

void tst_PlannedRestart::runs() {
    QFETCH(bool, onlyWhenEmpty);
    QFETCH(int, players);
    QFETCH(bool, sayFails);
    QFETCH(bool, serverRuns);
    QFETCH(QString, until);
    QFETCH(QStringList, said);
    QFETCH(QString, restartedAt);
    QFETCH(int, notesAboutFailure);

    QDateTime now = at("03:49:00");
    QStringList sent;
    QString restarted;
    PlannedRestartHooks hooks;
    hooks.now = [&] { return now; };
    // After the restart hook has run, the server reads as stopped. Later ticks then see no server
    // and cannot warn or restart a second time.
    hooks.serverRuns = [&] { return serverRuns && restarted.isEmpty(); };
    hooks.serverStarted = [] { return at("01:00:00"); };
    // Records each command with the clock time at which it was sent and answers at once. When
    // sayFails is set it reports failure with an error text.
    hooks.send = [&](const QString& command, std::function<void(bool, const QString&)> done) {
        sent << now.toString(QStringLiteral("HH:mm:ss ")) + command;
        done(!sayFails, sayFails ? QStringLiteral("rcon is off") : QString());
    };
    // The player query always succeeds at once; the count itself comes from playerCount.
    hooks.askPlayers = [](std::function<void(bool, const QString&)> done) { done(true, {}); };
    hooks.playerCount = [&] { return players; };
    // Records the clock time of the restart; that text is compared with restartedAt.
    hooks.restart = [&] { restarted = now.toString(QStringLiteral("HH:mm:ss")); };
    PlannedRestart planned(hooks);
    QSignalSpy notes(&planned, &PlannedRestart::note);
    QSignalSpy captions(&planned, &PlannedRestart::captionChanged);
    PlannedRestartSettings settings;
    settings.enabled = true;
    settings.at = QStringLiteral("04:00");
    settings.onlyWhenEmpty = onlyWhenEmpty;
    // 30 minutes sets the 04:30 deadline of the "only when empty" rows.
    settings.emptyWaitMinutes = 30;
    settings.warningText = QStringLiteral("Restart in %1");
    planned.setSettings(settings);

    const QDateTime end = QDateTime(day, QTime::fromString(until, QStringLiteral("HH:mm:ss")));
    // One tick per second, including the end second: from 03:49:00 to 04:00:30 that is 691 ticks.
    for (; now <= end; now = now.addSecs(1))
        planned.tick();

    QCOMPARE(sent, said);
    QCOMPARE(restarted, restartedAt);
    int failureNotes = 0;
    // Counts the notes whose text contains the failure phrase; each bool adds 0 or 1.
    for (const QList<QVariant>& note : notes)
        failureNotes += note.at(0).toString().contains(QStringLiteral("could not be warned"));
    QCOMPARE(failureNotes, notesAboutFailure);
    // Captions are checked only in the runs that warned. The first one shows 10 min, a 5 min one
    // appears later, and the last one is empty.
    if (!said.isEmpty()) {
        QCOMPARE(captions.at(0).at(0).toString(), QStringLiteral("Tarnwick: Planned restart in 10 min"));
        QVERIFY(captions.contains(QVariantList{QStringLiteral("Tarnwick: Planned restart in 5 min")}));
        QCOMPARE(captions.last().at(0).toString(), QString()); // gone with the restart
    }
}

QTEST_GUILESS_MAIN(tst_PlannedRestart)
#include "tst_PlannedRestart.moc"
