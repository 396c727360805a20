// The supervisor's rules over plain values: the crash-loop brake, the caption and tray-tip texts,
// and which processes are servers of a Half-Life folder.
#include "core/process/CrashBrake.h"
#include "core/process/FolderServers.h"
#include "core/process/RunStateText.h"

#include <QTemporaryDir>
#include <QTest>
#include <map>

using namespace tw;
using namespace std::chrono_literals;

using Runs = std::vector<int>; // seconds each run lasted, in order
// Runs and Pids are declared as metatypes so they can be QTest data columns.
Q_DECLARE_METATYPE(Runs)
using Pids = std::vector<std::int64_t>;
Q_DECLARE_METATYPE(Pids)

class tst_SupervisionRules : public QObject {
    Q_OBJECT
private slots:
    void brakeWaits_data();
    void brakeWaits();
    void stateTexts_data();
    void stateTexts();
    void serversOfFolder_data();
    void serversOfFolder();
};

// The rows show the brake's rule: a run under 60 s is a quick exit (59 counts, 60 resets the
// count). The first two quick exits wait 0; then the waits are 30, 60 and 120 s, capped at 600 s.
void tst_SupervisionRules::brakeWaits_data() {
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<int>("quickExits");
    QTest::addColumn<int>("waitSeconds");
    QTest::newRow("no run yet") << Runs{} << 0 << 0;
    QTest::newRow("two quick exits restart at once") << Runs{1, 59} << 2 << 0;
    QTest::newRow("the third quick exit waits 30 s") << Runs{0, 0, 0} << 3 << 30;
    QTest::newRow("then 60 s") << Runs{0, 0, 0, 0} << 4 << 60;
    QTest::newRow("then 120 s") << Runs{0, 0, 0, 0, 0} << 5 << 120;
    // Runs(40, 0) is forty runs of 0 s each, not the two values 40 and 0.
    QTest::newRow("never more than 10 min") << Runs(40, 0) << 40 << 600;
    QTest::newRow("a 60 s run resets the count") << Runs{0, 0, 0, 0, 60} << 0 << 0;
    // After the 60 s run, three new quick exits bring back the 30 s wait.
    QTest::newRow("counting starts again after it") << Runs{0, 0, 0, 60, 0, 0, 0} << 3 << 30;
}

void tst_SupervisionRules::brakeWaits() {
    QFETCH(Runs, runs);
    QFETCH(int, quickExits);
    QFETCH(int, waitSeconds);
    // A fresh brake for each row; reset() brings the wait back to 0 whatever came before.
    CrashBrake brake;
    for (const int seconds : runs)
        brake.noteRun(std::chrono::seconds(seconds));
    QCOMPARE(brake.quickExits(), quickExits);
    QCOMPARE(brake.nextWait(), std::chrono::milliseconds(std::chrono::seconds(waitSeconds)));
    brake.reset();
    QCOMPARE(brake.nextWait(), 0ms);
}

// A restart count of 0 gives the plain Running text, and 1 uses the singular "time". Times are
// hh:mm with leading zeros. A partial second is rounded up, so 1001 ms shows as 2 s.
void tst_SupervisionRules::stateTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("idle") << idleText() << "Tarnwick: Idle";
    QTest::newRow("running") << runningText(0, QTime(14, 2)) << "Tarnwick: Running";
    QTest::newRow("one restart") << runningText(1, QTime(9, 5))
                                 << "Tarnwick: Running (restarted 1 time, last 09:05)";
    QTest::newRow("restarts") << runningText(2, QTime(14, 2))
                              << "Tarnwick: Running (restarted 2 times, last 14:02)";
    // 2147483647 is the largest 32-bit int, so the longest counts are checked against the
    // 63-character limit.
    QTest::newRow("many restarts") << runningText(2147483647, QTime(23, 59))
                                   << "Tarnwick: Running (restarted 2147483647 times, last 23:59)";
    QTest::newRow("braked") << restartingText(30s, 3) << "Tarnwick: Restarting in 30 s (3 quick exits)";
    QTest::newRow("part of a second counts whole")
        << restartingText(1001ms, 4) << "Tarnwick: Restarting in 2 s (4 quick exits)";
    QTest::newRow("longest wait, most exits")
        << restartingText(600s, 2147483647) << "Tarnwick: Restarting in 600 s (2147483647 quick exits)";
}

void tst_SupervisionRules::stateTexts() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
    QVERIFY2(text.size() <= 63, qPrintable(text)); // the tray tip's limit
}

void tst_SupervisionRules::serversOfFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<Pids>("servers");
    // 1: this folder's hlds.exe; 2: another folder's; 3: a name ending alike in this folder;
    // 4: a program of another name here; 5: path not known; 6: a subfolder's hlds.exe;
    // 7: this folder's native Linux server
    QTest::newRow("this folder") << "HalfLife" << Pids{1, 3, 7};
    // A trailing separator gives the same result as the plain folder path.
    QTest::newRow("written with a trailing separator") << "HalfLife/" << Pids{1, 3, 7};
    QTest::newRow("the other folder") << "Other" << Pids{2};
    // An empty folder matches nothing, not even process 5, whose path is also empty.
    QTest::newRow("no folder chosen") << "" << Pids{};
}

void tst_SupervisionRules::serversOfFolder() {
    QFETCH(QString, folder);
    QFETCH(Pids, servers);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("HalfLife/sub")) &&
            QDir(root.path()).mkpath(QStringLiteral("Other")));
    // As the rows show, a program directly in the folder counts if it is hlds_linux or ends in
    // hlds.exe in any letter case. One in a subfolder, one with a trailing extra character, or one
    // with an unknown path does not.
    const std::vector<platform::ProcessEntry> processes{{1, "hlds.exe"},  {2, "hlds.exe"}, {3, "MYHLDS.EXE"},
                                                        {4, "hlds.exe2"}, {5, "hlds.exe"}, {6, "hlds.exe"},
                                                        {7, "hlds_linux"}};
    const std::string base = root.path().toStdString();
    const std::map<std::int64_t, std::string> paths{{1, base + "/HalfLife/hlds.exe"},
                                                    {2, base + "/Other/hlds.exe"},
                                                    {3, base + "/HalfLife/MYHLDS.EXE"},
                                                    {4, base + "/HalfLife/hlds.exe2"},
                                                    {5, ""},
                                                    {6, base + "/HalfLife/sub/hlds.exe"},
                                                    {7, base + "/HalfLife/hlds_linux"}};
    // at() would throw for an unknown pid; every listed process has an entry.
    const auto programPath = [&paths](std::int64_t pid) { return paths.at(pid); };
    // An empty row gives a null QString; any other row gives a path under the temporary root.
    const QString path = folder.isEmpty() ? QString() : root.filePath(folder);
    QCOMPARE(tw::serversOfFolder(processes, programPath, path), servers);
}

QTEST_GUILESS_MAIN(tst_SupervisionRules)
#include "tst_SupervisionRules.moc"
