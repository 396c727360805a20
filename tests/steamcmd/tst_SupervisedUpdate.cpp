// "Update Server" with supervision around it: the server is stopped politely, nothing starts it
// while SteamCMD runs ("Always Up", an open schedule, a start asked for), and it is started again
// after; the command line's update through the running tarnwickd and on its own, and its install.
// The console stand-in is the server of a demo copy; the SteamCMD stand-in installs a copy of it.
#include "HeadlessWorld.h"
#include "StandinRecords.h"
#include "SteamCmdWorld.h"
#include "core/settings/Settings.h"
#include "core/steamcmd/SteamCmdLocation.h"
#include "core/supervision/SupervisedUpdate.h"
#include "core/supervision/Supervision.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <csignal>

using namespace tw;
using namespace tw::test;

namespace {

// TARNWICK_PROGRAM is a build-time macro with the path of the command-line program that the
// command-line tests run as a child process.
const QString tarnwick = QStringLiteral(TARNWICK_PROGRAM);

} // namespace

class tst_SupervisedUpdate : public QObject {
    Q_OBJECT
private slots:
    void nothingStartsTheServerDuringTheUpdate();
    void noSteamCmdLeavesTheServerRunning();
    void commandLineUpdate_data();
    void commandLineUpdate();
    void commandLineInstall();
    void commandLineCtrlCCancels();
};

void tst_SupervisedUpdate::nothingStartsTheServerDuringTheUpdate() {
    HeadlessWorld world;
    world.useInThisProcess();
    world.writeOptions(updateOptions(world.port()));
    useHere(steamCmdOptions(world, world.launcherFolder() + QStringLiteral("/steamcmd.log")));
    // The operator's server.cfg is read before the update so that it can be checked byte for byte
    // afterwards.
    const QByteArray ownCfg = readFile(world.halfLife() + QStringLiteral("/cstrike/server.cfg"));

    Settings settings(world.launcherFolder());
    // load() returns nothing on success, so the negation checks that the settings loaded.
    QVERIFY(!settings.load());
    SupervisionSetup setup;
    setup.timings.tick = std::chrono::milliseconds(50); // the watchdog and the schedule act often
    setup.timings.launchWait = std::chrono::milliseconds(200);
    setup.timings.stopGrace = std::chrono::milliseconds(2000);
    setup.now = [] { return QDateTime(QDate::currentDate(), QTime(12, 0)); }; // inside the schedule
    setup.serverLogFolder = world.dataFolder();
    Supervision supervision(settings, setup);
    // Without supervision nothing would try to restart the server, and the hold would go untested.
    QVERIFY(supervision.supervises());
    SupervisedUpdate update(supervision, settings);
    QVERIFY(!supervision.start());
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers().size(), 1, patience);
    const qint64 first = world.runningServers().front();
    // This start count is the baseline: after the release exactly one more start is expected.
    const qsizetype startsBefore = world.startCount();

    bool serverSeen = false;
    bool startAnswered = false;
    int downloading = 0;
    // Checks run only on "downloading" reports, while SteamCMD is mid-run. Each report counts a
    // running server or any new start as a breach and sends a start request that must be refused.
    connect(&update, &SupervisedUpdate::progress, this, [&](const SteamCmdProgress& progress) {
        if (progress.stage != u"downloading")
            return;
        ++downloading;
        serverSeen = serverSeen || !world.runningServers().isEmpty() || world.startCount() != startsBefore;
        // a start asked for over the control socket is refused
        startAnswered =
            startAnswered || supervision.answer({{QStringLiteral("command"), QStringLiteral("start")}})
                                 .value(QStringLiteral("ok"))
                                 .toBool();
    });
    bool finished = false;
    ServerUpdateResult result;
    connect(&update, &SupervisedUpdate::finished, this, [&](const ServerUpdateResult& told) {
        // the server is not started before the update has ended
        serverSeen = serverSeen || !world.runningServers().isEmpty();
        finished = true;
        result = told;
    });
    // The first start returns an empty string; a second call while it runs is refused with a
    // message, so two updates never overlap.
    QCOMPARE(update.start(true), QString());
    QCOMPARE(update.start(true), QStringLiteral("An update of the server is already running."));
    QTRY_VERIFY_WITH_TIMEOUT(finished, patience);
    QVERIFY2(result.ok, qPrintable(result.message));
    QVERIFY(downloading > 0); // SteamCMD ran while the hold was watched
    QVERIFY(!serverSeen);
    QVERIFY(!startAnswered);
    // The first server was ended with SIGTERM rather than killed.
    QVERIFY(world.politeEnds().contains(QStringLiteral("SIGTERM %1").arg(first)));
    QCOMPARE(readFile(world.halfLife() + QStringLiteral("/cstrike/server.cfg")), ownCfg);
    // The shipped config is put beside the operator's file as server.cfg.update instead of over
    // it.
    QVERIFY(QFileInfo::exists(world.halfLife() + QStringLiteral("/cstrike/server.cfg.update")));
    // kept in the incident history (and sent when a webhook is set)
    const QJsonArray history = supervision.incidents().history();
    QVERIFY(!history.isEmpty());
    QCOMPARE(history.last().toObject().value(QStringLiteral("kind")).toString(),
             QStringLiteral("updateFinished"));

    // released: the schedule and "Always Up" start it again, once
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers().size(), 1, patience);
    // startsBefore + 1 shows that the schedule and "Always Up" together start the server once, not
    // twice.
    QCOMPARE(world.startCount(), startsBefore + 1);
    // Stopping supervision ends the restarted server, so no process outlives the test.
    supervision.stop();
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers(), QList<qint64>{}, patience);
}

void tst_SupervisedUpdate::noSteamCmdLeavesTheServerRunning() {
    HeadlessWorld world;
    world.useInThisProcess();
    // The path lies in a folder that does not exist, so the configured SteamCMD is missing.
    const QString missing = world.launcherFolder() + QStringLiteral("/no-steamcmd/steamcmd");
    world.writeOptions("[Server]\nPort=" + world.port().toUtf8() +
                       "\nMap=de_dust\n[SteamCMD]\nPath=" + QFile::encodeName(missing) + "\n");
    Settings settings(world.launcherFolder());
    QVERIFY(!settings.load());
    SupervisionSetup setup;
    setup.serverLogFolder = world.dataFolder();
    Supervision supervision(settings, setup);
    SupervisedUpdate update(supervision, settings);
    QVERIFY(!supervision.start());
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers().size(), 1, patience);
    const qint64 server = world.runningServers().front();

    // A SteamCMD in the usual places could be found instead of the missing one, which would make
    // the refusal below untestable.
    if (!findSteamCmd(steamCmdPlacesHere({})).isEmpty())
        QSKIP("this machine has a SteamCMD where it is looked for");
    // The refusal comes straight from start(): no hold is taken, the server keeps its PID and no
    // polite end is sent.
    const QString why = update.start(true);
    QVERIFY2(why.contains(QStringLiteral("was not found")), qPrintable(why));
    QVERIFY(!update.running());
    QVERIFY(!supervision.held());
    QCOMPARE(world.runningServers(), QList<qint64>{server});
    QCOMPARE(world.politeEnds(), QStringList{});
    supervision.stop();
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers(), QList<qint64>{}, patience);
}

void tst_SupervisedUpdate::commandLineUpdate_data() {
    QTest::addColumn<bool>("throughTarnwickd");
    QTest::newRow("through tarnwickd") << true;
    QTest::newRow("on its own") << false;
}

void tst_SupervisedUpdate::commandLineUpdate() {
    QFETCH(bool, throughTarnwickd);
    HeadlessWorld world;
    world.writeOptions(updateOptions(world.port()));
    const QString log = world.launcherFolder() + QStringLiteral("/steamcmd.log");
    const QStringList extra = steamCmdOptions(world, log);
    const QString cfg = world.halfLife() + QStringLiteral("/cstrike/server.cfg");
    const QByteArray ownCfg = readFile(cfg);
    std::unique_ptr<Headless> headless;
    qint64 first = 0;
    if (throughTarnwickd) {
        headless = std::make_unique<Headless>(
            world, QStringList{QStringLiteral("--start"), QStringLiteral("--folder"), world.launcherFolder()},
            QDir::rootPath(), extra);
        QTRY_COMPARE_WITH_TIMEOUT(world.runningServers().size(), 1, patience);
        first = world.runningServers().front();
    }

    // The command runs to completion from the root folder, so no path can depend on the test's
    // working directory.
    const Finished run = runToEnd(tarnwick,
                                  {QStringLiteral("update"), QStringLiteral("--validate"),
                                   QStringLiteral("--folder"), world.launcherFolder()},
                                  world.environment(extra), QDir::rootPath());
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    // The output names the run, the limit of five runs and the stage.
    QVERIFY2(run.out.contains(QStringLiteral("run 1 of at most 5: downloading")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("is complete after 1 SteamCMD run")), qPrintable(run.out));
    QCOMPARE(readFile(log).count("validate"), 1); // SteamCMD ran once, by one program
    QCOMPARE(readFile(cfg), ownCfg);
    QVERIFY(readFile(cfg + QStringLiteral(".update")).contains("shipped with build 1"));
    if (throughTarnwickd) {
        QVERIFY2(run.out.contains(QStringLiteral("The supervisor of")), qPrintable(run.out));
        QVERIFY(world.politeEnds().contains(QStringLiteral("SIGTERM %1").arg(first)));
        QTRY_COMPARE_WITH_TIMEOUT(world.runningServers().size(), 1, patience); // started again
        // A different PID shows that the server was started again rather than left running.
        QVERIFY(world.runningServers().front() != first);
    } else {
        QCOMPARE(world.startCount(), 0); // nothing ran before: nothing is started after
    }
}

void tst_SupervisedUpdate::commandLineInstall() {
    HeadlessWorld world;
    world.writeOptions(updateOptions(world.port()));
    const QString target = world.launcherFolder() + QStringLiteral("/new server");
    QStringList extra = steamCmdOptions(world, world.launcherFolder() + QStringLiteral("/steamcmd.log"));
    // The first run is made to fail, and the expected "run 2" line shows that a failed run is
    // tried again.
    extra << QStringLiteral("STEAMCMD_STANDIN_FAIL_RUNS=1")
          << QStringLiteral("STEAMCMD_STANDIN_RUNS=") + world.launcherFolder() + QStringLiteral("/runs");

    const Finished run = runToEnd(
        tarnwick, {QStringLiteral("install"), target, QStringLiteral("--folder"), world.launcherFolder()},
        world.environment(extra), QDir::rootPath());
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains(QStringLiteral("run 2 of at most 5: downloading")), qPrintable(run.out));
    QVERIFY(QFileInfo(target + QStringLiteral("/cstrike/liblist.gam")).isFile());
    // Half Life Path is the new folder, as Find sets it
    QVERIFY(readFile(world.launcherFolder() + QStringLiteral("/hlds.cfg"))
                .startsWith(QByteArray("\"" + QFile::encodeName(target) + "\"")));

    // a second install into the now full folder is refused and changes nothing
    const Finished again = runToEnd(
        tarnwick, {QStringLiteral("install"), target, QStringLiteral("--folder"), world.launcherFolder()},
        world.environment(extra), QDir::rootPath());
    // The refusal exits with 1 and explains itself on stderr.
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QStringLiteral("is not empty")), qPrintable(again.err));
}

// Ctrl+C during `tarnwick update`: SteamCMD is ended and the operator's files are put back.
void tst_SupervisedUpdate::commandLineCtrlCCancels() {
    HeadlessWorld world;
    world.writeOptions(updateOptions(world.port()));
    const QString pidFile = world.launcherFolder() + QStringLiteral("/steamcmd.pid");
    QStringList extra = steamCmdOptions(world, world.launcherFolder() + QStringLiteral("/steamcmd.log"));
    extra << QStringLiteral("STEAMCMD_STANDIN_HANG=1") << QStringLiteral("STEAMCMD_STANDIN_PID=") + pidFile;
    const QString cfg = world.halfLife() + QStringLiteral("/cstrike/server.cfg");
    const QByteArray ownCfg = readFile(cfg);

    QProcess update;
    update.setProcessEnvironment(world.environment(extra));
    update.start(tarnwick, {QStringLiteral("update"), QStringLiteral("--validate"),
                            QStringLiteral("--folder"), world.launcherFolder()});
    QByteArray out;
    // readAllStandardOutput returns only new bytes, so the output is gathered across polls.
    QTRY_VERIFY_WITH_TIMEOUT((out += update.readAllStandardOutput()).contains("downloading"), patience);
    const qint64 steamCmd = readFile(pidFile).trimmed().toLongLong();
    QVERIFY(platform::processIsAlive(steamCmd));
    // SIGINT is what Ctrl+C delivers; kill returns 0 once the signal is sent.
    QCOMPARE(::kill(pid_t(update.processId()), SIGINT), 0);
    QVERIFY(update.waitForFinished(patience));
    QCOMPARE(update.exitCode(), 1);
    const QString err = QString::fromUtf8(update.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("SteamCMD was ended during run 1")), qPrintable(err));
    // SteamCMD may end after tarnwick has exited, so its end is polled for.
    QTRY_VERIFY_WITH_TIMEOUT(!platform::processIsAlive(steamCmd), patience);
    QCOMPARE(readFile(cfg), ownCfg);
    QVERIFY(readFile(cfg + QStringLiteral(".update")).contains("shipped with build 1"));
    // The folder of temporary copies is gone once the files are put back.
    QVERIFY(!QFileInfo::exists(world.halfLife() + QStringLiteral("/tarnwick-update-copies")));
}

QTEST_GUILESS_MAIN(tst_SupervisedUpdate)
#include "tst_SupervisedUpdate.moc"
