// The headless program tarnwickd and the command line, run from outside as systemd or an operator
// over SSH runs them: no display, a launcher folder with the console stand-in as its server, and
// the stand-ins' own records of how they were started and asked to end.
#include "HeadlessWorld.h"
#include "StandinRecords.h"
#include "platform/Platform.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <csignal>

using namespace tw;
using namespace tw::test;

namespace {

const QString tarnwickd = QStringLiteral(TARNWICKD_PROGRAM);

// alwaysUp is pasted in as given; for example, options("27015", "1") gives
// "[Server]\nPort=27015\nPlayers=12\nMap=de_dust\nAlwaysUp=1\n".
QByteArray options(const QString& port, const char* alwaysUp) {
    return "[Server]\nPort=" + port.toUtf8() + "\nPlayers=12\nMap=de_dust\nAlwaysUp=" + alwaysUp + "\n";
}

std::vector<std::string> serverArguments(const HeadlessWorld& world, const QString& port) {
    return {world.serverProgram().toStdString(),
            "-game",
            "cstrike",
            "-port",
            port.toStdString(),
            "+maxplayers",
            "12",
            "+map",
            "de_dust"};
}

QString politeEnd(std::int64_t pid) {
    return QStringLiteral("SIGTERM %1").arg(pid);
}

// The supervised folder given as systemd's unit gives it, the program run from the root folder.
QStringList startIn(const HeadlessWorld& world) {
    // Used with QDir::rootPath() as the working folder, so the launcher folder reaches the program
    // only through --folder.
    return {QStringLiteral("--start"), QStringLiteral("--folder"), world.launcherFolder()};
}

} // namespace

class tst_HeadlessProgram : public QObject {
    Q_OBJECT
private slots:
    void keepsTheServerUpAndStopsItPolitely();
    void badSettingsStartNothing_data();
    void badSettingsStartNothing();
    void aSecondSupervisorRefusesTheFolder();
    void commandLineReachesIt();
    void commandLineWithoutASupervisor_data();
    void commandLineWithoutASupervisor();
};

void tst_HeadlessProgram::keepsTheServerUpAndStopsItPolitely() {
    HeadlessWorld world;
    world.writeOptions(options(world.port(), "1"));
    Headless headless(world, startIn(world), QDir::rootPath());

    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 1, patience); // at the watchdog's first tick
    const standin::StartRecord first = world.starts().front();
    QCOMPARE(first.argv, serverArguments(world, world.port()));
    QCOMPARE(first.workingDir, world.halfLife().toStdString());

    // a crash: exactly one new server
    QCOMPARE(::kill(pid_t(first.pid), SIGKILL), 0);
    // Waiting for exactly 2 and then for a running list of only the new pid shows that one crash
    // brings one restart, not two.
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 2, patience);
    const standin::StartRecord second = world.starts().back();
    QCOMPARE(second.argv, first.argv);
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers(), QList<qint64>{second.pid}, patience);

    // SIGHUP after an edit: the next start takes the new port
    const QString newPort = QString::number(freeUdpPort());
    // The new port is written before SIGHUP, so "Settings read again" must have read it.
    world.writeOptions(options(newPort, "1"));
    QVERIFY(headless.signal(SIGHUP));
    QTRY_VERIFY_WITH_TIMEOUT(headless.lines().contains(QStringLiteral("Settings read again")), patience);
    QCOMPARE(world.startCount(), 2); // read again, nothing restarted by it
    // Killing the second server makes the watchdog start a third, which is the first start after
    // the reread.
    QCOMPARE(::kill(pid_t(second.pid), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 3, patience);
    const standin::StartRecord third = world.starts().back();
    QCOMPARE(third.argv, serverArguments(world, newPort));
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers(), QList<qint64>{third.pid}, patience);

    // SIGTERM: the server is asked to end, is gone, and the program ends with status 0
    QVERIFY(headless.signal(SIGTERM));
    QTRY_VERIFY_WITH_TIMEOUT(headless.ended(), patience);
    QCOMPARE(headless.exitCode(), 0);
    // Only the third server logs SIGTERM; the first two were ended by SIGKILL, which leaves no
    // line.
    QCOMPARE(world.politeEnds(), QStringList{politeEnd(third.pid)});
    QVERIFY(!platform::processIsAlive(third.pid));
    QCOMPARE(world.runningServers(), QList<qint64>{});
    QCOMPARE(world.startCount(), 3);
    const QStringList lines = headless.lines();
    QVERIFY2(lines.contains(QStringLiteral("SIGTERM: stopping the server")), qPrintable(lines.join(u'\n')));
    // A clean stop leaves nothing on standard error.
    QCOMPARE(headless.errors(), QString());
}

void tst_HeadlessProgram::badSettingsStartNothing_data() {
    QTest::addColumn<QByteArray>("folders"); // hlds.cfg; "-": none; "DEMO": the demo copy's own
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("withServer"); // hlds_linux in the Half-Life folder
    QTest::addColumn<QString>("problem");

    // The port is fixed here because no row is meant to start a server.
    const QByteArray good = options(QStringLiteral("27015"), "1");
    // The last column is a piece of text that the single error line must contain.
    QTest::newRow("no hlds.cfg") << QByteArray("-") << good << true << QStringLiteral("hlds.cfg");
    // An hlds.cfg line with two quoted, empty fields, ended by CRLF.
    QTest::newRow("no Half-Life folder in hlds.cfg")
        << QByteArray("\"\",\"\"\r\n") << good << true << QStringLiteral("No Half-Life folder is set");
    QTest::newRow("a Half-Life folder that does not exist")
        << QByteArray("\"/nonexistent/HalfLife\",\"\"\r\n") << good << true
        << QStringLiteral("does not exist");
    QTest::newRow("no server program in the folder")
        << QByteArray("DEMO") << good << false << QStringLiteral("was not found");
    // 65536 is one past 65535, the highest UDP port.
    QTest::newRow("a port out of range") << QByteArray("DEMO") << options(QStringLiteral("65536"), "1")
                                         << true << QStringLiteral("\"65536\" is not a port number");
    // "27o15" holds the letter o; this row has AlwaysUp=0, so the port is checked even when the
    // watchdog is off.
    QTest::newRow("a port that is no number") << QByteArray("DEMO") << options(QStringLiteral("27o15"), "0")
                                              << true << QStringLiteral("\"27o15\" is not a port number");
    QTest::newRow("no starting map") << QByteArray("DEMO") << QByteArray("[Server]\nPort=27015\nAlwaysUp=1\n")
                                     << true << QStringLiteral("No starting map");
}

// tarnwickd must refuse bad settings at once and end by itself, which is why runToEnd is used
// rather than Headless.
void tst_HeadlessProgram::badSettingsStartNothing() {
    QFETCH(QByteArray, folders);
    QFETCH(QByteArray, ini);
    QFETCH(bool, withServer);
    QFETCH(QString, problem);
    HeadlessWorld world;
    // "-" deletes the demo copy's hlds.cfg, "DEMO" keeps it, and any other text replaces it.
    if (folders == "-")
        QVERIFY(QFile::remove(world.launcherFolder() + QStringLiteral("/hlds.cfg")));
    else if (folders != "DEMO")
        world.writeFolders(folders);
    world.writeOptions(ini);
    if (!withServer)
        QVERIFY(QFile::remove(world.serverProgram()));

    const Finished run = runToEnd(tarnwickd, startIn(world), world.environment(), QDir::rootPath());

    // Exit status 2 marks bad settings; the other tests expect 1 for a folder already supervised
    // and 3 for a command with no supervisor.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    // Exactly one line, ended by a newline, and nothing on standard output.
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY(run.err.endsWith(u'\n'));
    QVERIFY2(run.err.contains(problem), qPrintable(run.err));
    QCOMPARE(world.startCount(), 0);
    QCOMPARE(world.runningServers(), QList<qint64>{});
}

void tst_HeadlessProgram::aSecondSupervisorRefusesTheFolder() {
    HeadlessWorld world;
    world.writeOptions(options(world.port(), "1"));
    const QStringList crashing{QStringLiteral("TARNWICK_STANDIN_CRASH_AFTER_MS=300")};
    Headless first(world, startIn(world), QDir::rootPath(), crashing);
    QTRY_VERIFY_WITH_TIMEOUT(world.startCount() >= 1, patience); // the crash loop has begun

    const Finished second =
        runToEnd(tarnwickd, startIn(world), world.environment(crashing), QDir::rootPath());

    // The second program must name the first one's pid and start nothing itself.
    QCOMPARE(second.exitCode, 1);
    QCOMPARE(second.err,
             QStringLiteral("The server of this Half-Life folder is looked after by tarnwickd (pid %1)\n")
                 .arg(first.pid()));
    QCOMPARE(second.out, QString());
    // never two servers of the folder, sampled until the loop has reached the crash brake: three
    // quick exits, the third server gone
    qsizetype most = 0;
    bool braked = false;
    QDeadlineTimer limit(patience);
    // Samples every 10 ms; most keeps the largest number of servers seen at once, and the loop
    // ends when three starts have happened and none is running.
    while (!braked && !limit.hasExpired()) {
        const QList<qint64> running = world.runningServers();
        most = std::max(most, running.size());
        braked = world.startCount() >= 3 && running.isEmpty();
        QTest::qWait(10);
    }
    QVERIFY(braked);
    QCOMPARE(most, 1);
    // The brake's announced 30 s wait is longer than the rest of the test, so no fourth start can
    // come before the count check below.
    QTRY_VERIFY_WITH_TIMEOUT(
        first.lines().contains(QStringLiteral("Tarnwick: Restarting in 30 s (3 quick exits)")), patience);
    QCOMPARE(world.startCount(), 3); // all started by the first program
}

void tst_HeadlessProgram::commandLineReachesIt() {
    HeadlessWorld world;
    world.writeOptions(options(world.port(), "0"));
    const QString here = world.launcherFolder(); // the operator works in the launcher folder
    // No --folder here: run from the launcher folder, the program finds it from its working
    // folder.
    Headless headless(world, {QStringLiteral("--start")}, here);
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 1, patience);
    const standin::StartRecord first = world.starts().front();
    // Expected in status output both while the server runs and after it is stopped.
    const QString supervisor = QStringLiteral("Supervisor: tarnwickd (pid %1)").arg(headless.pid());

    const Finished status = tarnwickCommand(world, {QStringLiteral("status")}, here);
    QCOMPARE(status.exitCode, 0);
    QVERIFY2(status.out.contains(QStringLiteral("Server pid: %1\n").arg(first.pid)), qPrintable(status.out));
    QVERIFY2(status.out.contains(supervisor), qPrintable(status.out));

    // From the root folder, --folder names the launcher folder and gives the same answer as JSON.
    const Finished json = tarnwickCommand(
        world, {QStringLiteral("status"), QStringLiteral("--json"), QStringLiteral("--folder"), here},
        QDir::rootPath());
    QCOMPARE(json.exitCode, 0);
    const QJsonObject reply = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(reply.value(QStringLiteral("running")).toBool(), true);
    QCOMPARE(reply.value(QStringLiteral("pid")).toInteger(), first.pid);
    QCOMPARE(reply.value(QStringLiteral("supervisor")).toString(), QStringLiteral("tarnwickd"));
    QCOMPARE(reply.value(QStringLiteral("supervisorPid")).toInteger(), headless.pid());
    QCOMPARE(reply.value(QStringLiteral("halfLifeFolder")).toString(), world.halfLife());
    // The run log sits under the world's data folder, in Tarnwick/server-logs/.
    QVERIFY2(reply.value(QStringLiteral("log"))
                 .toString()
                 .startsWith(world.dataFolder() + QStringLiteral("/Tarnwick/server-logs/")),
             qPrintable(json.out));

    // stop really stops: asked first; the supervisor stays and says so
    const Finished stop = tarnwickCommand(world, {QStringLiteral("stop")}, here);
    QCOMPARE(stop.exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers(), QList<qint64>{}, patience);
    QCOMPARE(world.politeEnds(), QStringList{politeEnd(first.pid)});
    const Finished stopped = tarnwickCommand(world, {QStringLiteral("status")}, here);
    // Status 3 means no server is running, yet the supervisor is still there and is named.
    QCOMPARE(stopped.exitCode, 3);
    QVERIFY2(stopped.out.contains(supervisor), qPrintable(stopped.out));

    // start really starts, the same server again
    const Finished start = tarnwickCommand(world, {QStringLiteral("start")}, here);
    QCOMPARE(start.exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 2, patience);
    const standin::StartRecord second = world.starts().back();
    // A start after a stop repeats the same command line.
    QCOMPARE(second.argv, first.argv);
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers(), QList<qint64>{second.pid}, patience);
    QCOMPARE(tarnwickCommand(world, {QStringLiteral("status")}, here).exitCode, 0);

    QVERIFY(headless.signal(SIGTERM));
    QTRY_VERIFY_WITH_TIMEOUT(headless.ended(), patience);
    QCOMPARE(headless.exitCode(), 0);
}

void tst_HeadlessProgram::commandLineWithoutASupervisor_data() {
    QTest::addColumn<int>("ending");
    // SIGTERM lets the supervisor clean up; SIGKILL does not.
    QTest::newRow("the supervisor ended") << int(SIGTERM);
    // its lock file and socket file stay behind
    QTest::newRow("the supervisor was killed") << int(SIGKILL);
}

void tst_HeadlessProgram::commandLineWithoutASupervisor() {
    QFETCH(int, ending);
    HeadlessWorld world;
    world.writeOptions(options(world.port(), "0"));
    const QString here = world.launcherFolder();
    {
        // The scope makes Headless's destructor run before the checks, ending any server a killed
        // supervisor left behind.
        Headless headless(world, {QStringLiteral("--start")}, here);
        QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 1, patience);
        QCOMPARE(tarnwickCommand(world, {QStringLiteral("status")}, here).exitCode, 0);
        QVERIFY(headless.signal(ending));
        QTRY_VERIFY_WITH_TIMEOUT(headless.ended(), patience);
    } // a server left running by a killed supervisor is ended here

    // Printed to standard output by status, and to standard error by start and stop.
    const QString none = QStringLiteral("No Tarnwick supervisor is running for %1.\n").arg(world.halfLife());
    const Finished status = tarnwickCommand(world, {QStringLiteral("status")}, here);
    QCOMPARE(status.exitCode, 3);
    QCOMPARE(status.out, none);
    const Finished json = tarnwickCommand(world, {QStringLiteral("status"), QStringLiteral("--json")}, here);
    QCOMPARE(json.exitCode, 3);
    QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("running")),
             QJsonValue(false));
    for (const char* command : {"start", "stop"}) {
        const Finished run = tarnwickCommand(world, {QString::fromLatin1(command)}, here);
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.err, none);
    }
    // The one start is the supervisor's own from before; the start command after it started
    // nothing.
    QCOMPARE(world.startCount(), 1); // the start reached no one
}

QTEST_GUILESS_MAIN(tst_HeadlessProgram)
#include "tst_HeadlessProgram.moc"
