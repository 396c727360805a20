// The supervisor on its own, with no display at all (DISPLAY is removed before anything runs):
// real stand-in servers that show no window, real exit events, shortened timings.
#include "StandinChildren.h"
#include "StandinLog.h"
#include "StandinRecords.h"
#include "TestSupport.h"
#include "core/process/FolderServers.h"
#include "core/process/RunStateText.h"
#include "core/process/Supervisor.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

using namespace tw;
using namespace tw::test;
using namespace std::chrono_literals;

namespace {

constexpr int patience = 30000; // only guards against a hanging test
const QString serverName = QStringLiteral("hlds.exe");
const SupervisorTimings shipped;

// Timings shortened for a test: the watchdog's tick, the launch wait and the stop grace; the crash
// brake as shipped.
SupervisorTimings shortened(std::chrono::milliseconds tick, std::chrono::milliseconds launchWait,
                            std::chrono::milliseconds stopGrace = shipped.stopGrace) {
    SupervisorTimings timings;
    timings.tick = tick;
    timings.launchWait = launchWait;
    timings.stopGrace = stopGrace;
    return timings;
}

// A Half-Life folder with the stand-in as its hlds.exe.
struct ServerFolder {
    QTemporaryDir dir;
    QString path = dir.path();
    QString program = dir.filePath(serverName);
    ServerFolder() {
        writeFile(program, standinImage(STANDIN_HLDS));
        QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
    }
};

// Stops the server `supervisor` runs and waits until it has ended and the stop's hard end has
// passed, so that whatever the stop should have left alone had its chance to be ended wrongly.
// False when the server did not end.
bool stopPastTheHardEnd(Supervisor& supervisor, const SupervisorTimings& timings) {
    const std::int64_t server = supervisor.serverPid();
    supervisor.stop();
    if (!QTest::qWaitFor([server] { return !platform::processIsAlive(server); }, patience))
        return false;
    QTest::qWait(int(timings.stopGrace.count()) + 500);
    return true;
}

platform::StartRequest serverRequest(const ServerFolder& folder, int port) {
    platform::StartRequest request;
    request.program = folder.program.toStdString();
    request.args = {"-game", "cstrike", "-port", std::to_string(port)};
    request.workingDir = folder.path.toStdString();
    return request;
}

std::int64_t startOutside(const ServerFolder& folder, int port) {
    const auto started = platform::startProcess(serverRequest(folder, port));
    return started ? started->pid : 0;
}

// True in the private pid namespace runInPidNamespace makes: there this test program is pid 1.
bool inPrivatePidNamespace() {
    return ::getpid() == 1;
}

// Runs the test function `function` again in a private pid namespace with its own /proc, where
// the test owns every number and chooses the next one. Skips where the system does not allow it.
void runInPidNamespace(const char* function) {
    const QStringList namespaceArgs{QStringLiteral("--pid"), QStringLiteral("--fork"),
                                    QStringLiteral("--mount-proc")};
    if (QProcess::execute(QStringLiteral("unshare"), namespaceArgs + QStringList{QStringLiteral("true")}) !=
        0)
        QSKIP("this system gives the test no private pid namespace (unshare needs root)");
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("unshare"), namespaceArgs + QStringList{QCoreApplication::applicationFilePath(),
                                                                     QString::fromLatin1(function)});
    QVERIFY(run.waitForFinished(4 * patience));
    const QByteArray output = run.readAll();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
    const QByteArray passed = QByteArray("PASS   : tst_Supervisor::").append(function);
    QVERIFY2(output.contains(passed), output.constData());
}

// The next process started in this private pid namespace gets `pid`.
void nextPidWillBe(std::int64_t pid) {
    QFile lastPid(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
    QVERIFY2(lastPid.open(QIODevice::WriteOnly), qPrintable(lastPid.errorString()));
    QVERIFY(lastPid.write(QByteArray::number(pid - 1)) > 0);
}

platform::StartRequest sleepRequest() {
    platform::StartRequest request;
    request.program = "sleep";
    request.args = {"600"};
    return request;
}

} // namespace

class tst_Supervisor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneServerWithoutDisplayAndStopEndsIt();
    void crashIsRestartedBeforeTheNextTick();
    void crashLoopIsBraked();
    void suspendCancelsABrakedRestart();
    void stopLeavesOtherFoldersServers();
    void stuckServerIsEndedHardAfterTheGrace();
    void startIsRefusedWhileThisFoldersServerRuns();
    void adoptedServersNumberTakenByAnotherProgram();
    void otherUsersServerIsNeitherAdoptedNorEnded();

private:
    std::unique_ptr<Supervisor>
    makeSupervisor(SupervisorTimings timings,
                   std::vector<std::pair<std::string, std::string>> environment = {});

    QTemporaryDir m_logDir;
    QString m_log;
    ServerFolder m_folder;
    std::vector<std::int64_t> m_outside; // servers a test started itself
};

void tst_Supervisor::initTestCase() {
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("TARNWICK_STANDIN_NO_WINDOW", "1");
}

void tst_Supervisor::init() {
    m_log = m_logDir.filePath(
        QStringLiteral("starts-%1.log").arg(QString::fromLatin1(QTest::currentTestFunction())));
    qputenv("TARNWICK_STANDIN_LOG", QFile::encodeName(m_log));
}

void tst_Supervisor::cleanup() {
    for (const ChildProcess& child : runningChildren()) // with SIGKILL, so a stopped one ends too
        ::kill(pid_t(child.pid), SIGKILL);
    QTRY_COMPARE_WITH_TIMEOUT(runningChildren().size(), std::size_t(0), patience);
    m_outside.clear();
}

std::unique_ptr<Supervisor>
tst_Supervisor::makeSupervisor(SupervisorTimings timings,
                               std::vector<std::pair<std::string, std::string>> environment) {
    SupervisorSetup setup;
    setup.timings = timings;
    setup.halfLifePath = [this] { return m_folder.path; };
    setup.serverStart = [this, environment] {
        ServerStart start;
        start.request = serverRequest(m_folder, 27115);
        start.request->environment = environment;
        return start;
    };
    return std::make_unique<Supervisor>(std::move(setup));
}

void tst_Supervisor::oneServerWithoutDisplayAndStopEndsIt() {
    auto supervisor = makeSupervisor(shortened(100ms, 200ms));
    QSignalSpy started(supervisor.get(), &Supervisor::serverStarted);

    supervisor->operatorStart(Supervisor::StartMode::KeepUp);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, patience);
    const std::int64_t server = supervisor->serverPid();
    QVERIFY(platform::processIsAlive(server));
    QCOMPARE(supervisor->serverWindow(), std::uintptr_t(0)); // no display: no window is ever found
    QSignalSpy ticks(supervisor.get(), &Supervisor::watchdogTicked);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 10, patience);
    QCOMPARE(startCount(m_log), 1);
    QCOMPARE(runningChildrenNamed(serverName), 1);

    supervisor->stop();

    QTRY_VERIFY_WITH_TIMEOUT(!platform::processIsAlive(server), patience);
    QVERIFY(!supervisor->keepsUp());
    QTest::qWait(300); // three ticks' worth: nothing starts after a stop
    QCOMPARE(startCount(m_log), 1);
    QCOMPARE(runningChildrenNamed(serverName), 0);
}

void tst_Supervisor::crashIsRestartedBeforeTheNextTick() {
    auto supervisor = makeSupervisor(shortened(1h, 0ms)); // no tick comes during the test
    QSignalSpy texts(supervisor.get(), &Supervisor::stateTextChanged);
    QSignalSpy ticks(supervisor.get(), &Supervisor::watchdogTicked);
    supervisor->operatorStart(Supervisor::StartMode::KeepUp);
    supervisor->watchdogTick(); // the first tick starts the server
    const std::int64_t crashed = supervisor->serverPid();
    QVERIFY(crashed != 0);
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);

    QCOMPARE(::kill(pid_t(crashed), SIGKILL), 0);

    QTRY_VERIFY_WITH_TIMEOUT(supervisor->serverPid() != crashed && supervisor->serverPid() != 0, patience);
    QVERIFY(platform::processIsAlive(supervisor->serverPid()));
    QCOMPARE(ticks.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 2, patience);
    QCOMPARE(supervisor->restarts(), 1);
    QCOMPARE(texts.last().at(0).toString(), runningText(1, QTime::currentTime()));
    QVERIFY(supervisor->uptimeText().endsWith(restartsNote(1, QTime::currentTime())));
}

void tst_Supervisor::crashLoopIsBraked() {
    // the shipped brake scaled down thirty times: quick exit under 2 s, waits 1 s, 2 s, 4 s ...;
    // the first two minutes become four seconds
    SupervisorTimings timings = shortened(100ms, 50ms);
    timings.brake.quickExit = 2000ms;
    timings.brake.firstWait = 1000ms;
    timings.brake.longestWait = 20000ms;
    auto supervisor = makeSupervisor(timings, {{"TARNWICK_STANDIN_EXIT_AT_ONCE", "1"}});
    QSignalSpy texts(supervisor.get(), &Supervisor::stateTextChanged);
    QSignalSpy started(supervisor.get(), &Supervisor::serverStarted);

    QElapsedTimer clock;
    supervisor->operatorStart(Supervisor::StartMode::KeepUp);
    supervisor->watchdogTick(); // the first start at once
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(startCount(m_log) >= 4, patience); // braked, not given up
    QTest::qWait(int(std::max<qint64>(0, 4000 - clock.elapsed())));
    const qsizetype starts = startCount(m_log);
    QVERIFY2(starts <= 6, qPrintable(QString::number(starts)));

    QStringList told;
    for (const QList<QVariant>& text : texts)
        told << text.at(0).toString();
    QVERIFY2(told.contains(QStringLiteral("Tarnwick: Restarting in 1 s (3 quick exits)")),
             qPrintable(told.join(u'|')));
    QVERIFY2(told.contains(QStringLiteral("Tarnwick: Restarting in 2 s (4 quick exits)")),
             qPrintable(told.join(u'|')));
    QCOMPARE(started.count(), 0); // a server that is gone after its launch wait does not hide the window

    supervisor->operatorStart(Supervisor::StartMode::KeepUp); // the operator's own start forgives
    QCOMPARE(supervisor->quickExits(), 0);
    QCOMPARE(supervisor->restarts(), 0);
}

// A window closed, or supervision moved to another folder, while a crash loop's restart waits: the
// restart never comes (it would start whatever folder is set by then).
void tst_Supervisor::suspendCancelsABrakedRestart() {
    SupervisorTimings timings = shortened(100ms, 50ms);
    timings.brake.quickExit = 2000ms;
    timings.brake.firstWait = 1000ms;
    auto supervisor = makeSupervisor(timings, {{"TARNWICK_STANDIN_EXIT_AT_ONCE", "1"}});
    QSignalSpy braked(supervisor.get(), &Supervisor::restartBraked);
    supervisor->operatorStart(Supervisor::StartMode::KeepUp);
    supervisor->watchdogTick();
    QTRY_COMPARE_WITH_TIMEOUT(braked.count(), 1, patience);

    supervisor->suspend();
    const qsizetype starts = startCount(m_log);
    QTest::qWait(2 * int(timings.brake.firstWait.count())); // past the braked restart's time
    QCOMPARE(startCount(m_log), starts);
    QVERIFY(!supervisor->keepsUp());
}

void tst_Supervisor::stopLeavesOtherFoldersServers() {
    const SupervisorTimings timings = shortened(shipped.tick, 0ms);
    auto supervisor = makeSupervisor(timings);
    ServerFolder other;
    const std::int64_t otherFolders = startOutside(other, 27116);
    QVERIFY(supervisor->launch());

    QVERIFY(stopPastTheHardEnd(*supervisor, timings));
    QVERIFY(platform::processIsAlive(otherFolders));
}

void tst_Supervisor::stuckServerIsEndedHardAfterTheGrace() {
    // a server that does not act on the polite request: it ignores SIGTERM
    QTemporaryDir folder;
    const QString program = folder.filePath(serverName);
    writeFile(program, "#!/bin/sh\ntrap '' TERM\nexec sleep 60\n");
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    SupervisorSetup setup;
    setup.timings = shortened(shipped.tick, 0ms, 500ms);
    setup.halfLifePath = [&folder] { return folder.path(); };
    setup.serverStart = [&program] {
        ServerStart start;
        start.request = platform::StartRequest{};
        start.request->program = program.toStdString();
        return start;
    };
    Supervisor supervisor(std::move(setup));
    QVERIFY(supervisor.launch());
    const std::int64_t server = supervisor.serverPid();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(QStringLiteral("/proc/%1/exe").arg(server))
                                 .symLinkTarget()
                                 .endsWith(QStringLiteral("sleep")),
                             patience);

    supervisor.stop();

    QTest::qWait(200);
    QVERIFY(platform::processIsAlive(server)); // asked, still inside the grace
    QTRY_VERIFY_WITH_TIMEOUT(!platform::processIsAlive(server), patience);
}

void tst_Supervisor::startIsRefusedWhileThisFoldersServerRuns() {
    auto supervisor = makeSupervisor(shortened(100ms, 0ms));
    QSignalSpy failures(supervisor.get(), &Supervisor::startFailed);
    const std::int64_t outside = startOutside(m_folder, 27117); // e.g. already running at launcher start
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);

    supervisor->operatorStart(Supervisor::StartMode::Now);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), alreadyRunningText());
    supervisor->operatorStart(Supervisor::StartMode::KeepUp);
    QSignalSpy ticks(supervisor.get(), &Supervisor::watchdogTicked);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, patience);

    QCOMPARE(startCount(m_log), 1);
    QCOMPARE(supervisor->serverPid(), outside);

    // once it is gone, the watchdog starts this launcher's own
    QCOMPARE(::kill(pid_t(outside), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 2, patience);
    QVERIFY(supervisor->serverPid() != outside);
}

// An adopted server ends and the system hands its number to an unrelated program: the watchdog
// starts a server again, and the stop leaves that program alone.
void tst_Supervisor::adoptedServersNumberTakenByAnotherProgram() {
    if (!inPrivatePidNamespace()) {
        runInPidNamespace(QTest::currentTestFunction());
        return;
    }
    const SupervisorTimings timings = shortened(1h, 0ms, 200ms); // ticks come only from the test
    auto supervisor = makeSupervisor(timings);
    auto outside = platform::startProcess(serverRequest(m_folder, 27118)); // ran before the launcher
    QVERIFY(outside);
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);
    supervisor->operatorStart(Supervisor::StartMode::KeepUp);
    supervisor->watchdogTick();
    QCOMPARE(supervisor->serverPid(), outside->pid); // adopted, nothing started
    QCOMPARE(startCount(m_log), 1);

    QCOMPARE(::kill(pid_t(outside->pid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(platform::processHasEnded(*outside), patience); // collected: its number is free
    platform::releaseProcess(*outside);
    nextPidWillBe(outside->pid);
    auto unrelated = platform::startProcess(sleepRequest());
    QVERIFY(unrelated);
    const auto releaseUnrelated = qScopeGuard([&unrelated] { platform::releaseProcess(*unrelated); });
    QCOMPARE(unrelated->pid, outside->pid);

    supervisor->watchdogTick();
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 2, patience);
    QVERIFY(supervisor->serverPid() != unrelated->pid);
    QVERIFY(stopPastTheHardEnd(*supervisor, timings));
    QVERIFY2(platform::processIsAlive(unrelated->pid), "the program that got the old number was ended");
}

// Another user's program that looks like this folder's server under Wine (a program named wine,
// its first argument the server's Windows path, its own Wine prefix mapping C: to the folder).
void tst_Supervisor::otherUsersServerIsNeitherAdoptedNorEnded() {
    if (::geteuid() != 0)
        QSKIP("starting a program as another user needs root");
    const QString sleepProgram = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (sleepProgram.isEmpty() || bash.isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("needs sleep, bash and setpriv");
    QTemporaryDir other; // readable by the other user
    QVERIFY(QFile::setPermissions(other.path(), QFile::permissions(other.path()) | QFileDevice::ExeOther |
                                                    QFileDevice::ReadOther));
    const QString fakeWine = other.filePath(QStringLiteral("wine"));
    QVERIFY(QFile::copy(sleepProgram, fakeWine));
    QVERIFY(QDir(other.path()).mkpath(QStringLiteral("prefix/dosdevices")));
    QVERIFY(QFile::link(m_folder.path, other.filePath(QStringLiteral("prefix/dosdevices/c:"))));
    platform::StartRequest request;
    request.program = "setpriv";
    request.args = {"--reuid=nobody",
                    "--regid=nogroup",
                    "--clear-groups",
                    bash.toStdString(),
                    "-c",
                    "exec -a \"$0\" \"$1\" 600",
                    "C:\\hlds.exe",
                    fakeWine.toStdString()};
    request.environment = {{"WINEPREFIX", other.filePath(QStringLiteral("prefix")).toStdString()}};
    auto foreign = platform::startProcess(request);
    QVERIFY(foreign);
    const auto releaseForeign = qScopeGuard([&foreign] { platform::releaseProcess(*foreign); });
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(foreign->pid)).symLinkTarget() == fakeWine, patience);
    const SupervisorTimings timings = shortened(shipped.tick, 0ms, 200ms);
    auto supervisor = makeSupervisor(timings);

    QVERIFY(supervisor->launch()); // not refused: the other user's program is not this launcher's server
    QVERIFY(supervisor->serverPid() != foreign->pid);
    QVERIFY(stopPastTheHardEnd(*supervisor, timings));
    QVERIFY2(platform::processIsAlive(foreign->pid), "another user's program was ended");
    QVERIFY(!otherUsersServersNote().isEmpty()); // as root, the console says so
}

QTEST_GUILESS_MAIN(tst_Supervisor)
#include "tst_Supervisor.moc"
