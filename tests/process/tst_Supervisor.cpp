// The supervisor on its own, with no display at all (DISPLAY is removed before anything runs):
// real stand-in servers that show no window, real exit events, shortened timings.
#include "StandinChildren.h"
#include "StandinLog.h"
#include "StandinRecords.h"
#include "TestSupport.h"
#include "core/process/RunStateText.h"
#include "core/process/Supervisor.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace tw;
using namespace tw::test;
using namespace std::chrono_literals;

namespace {

constexpr int patience = 30000; // only guards against a hanging test
const QString serverName = QStringLiteral("hlds.exe");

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
    void stopLeavesOtherFoldersServers();
    void stuckServerIsEndedHardAfterTheGrace();
    void startIsRefusedWhileThisFoldersServerRuns();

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
    SupervisorTimings timings;
    timings.tick = 100ms;
    timings.launchWait = 200ms;
    auto supervisor = makeSupervisor(timings);
    QSignalSpy started(supervisor.get(), &Supervisor::serverStarted);

    supervisor->operatorStart(Supervisor::StartMode::KeepUp);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, patience);
    const std::int64_t server = supervisor->serverPid();
    QVERIFY(platform::processIsAlive(server));
    QCOMPARE(supervisor->serverWindow(), std::uintptr_t(0)); // no display: no window is ever found
    QSignalSpy ticks(&supervisor->watchdogTimer(), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 10, patience);
    QCOMPARE(startCount(m_log), 1);
    QCOMPARE(runningChildrenNamed(serverName), 1);

    supervisor->stop();

    QTRY_VERIFY_WITH_TIMEOUT(!platform::processIsAlive(server), patience);
    QVERIFY(!supervisor->watchdogTimer().isActive());
    QTest::qWait(300); // three ticks' worth: nothing starts after a stop
    QCOMPARE(startCount(m_log), 1);
    QCOMPARE(runningChildrenNamed(serverName), 0);
}

void tst_Supervisor::crashIsRestartedBeforeTheNextTick() {
    SupervisorTimings timings;
    timings.tick = 1h; // no tick comes during the test
    timings.launchWait = 0ms;
    auto supervisor = makeSupervisor(timings);
    QSignalSpy texts(supervisor.get(), &Supervisor::stateTextChanged);
    QSignalSpy ticks(&supervisor->watchdogTimer(), &QTimer::timeout);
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
    SupervisorTimings timings;
    timings.tick = 100ms;
    timings.launchWait = 50ms;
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

void tst_Supervisor::stopLeavesOtherFoldersServers() {
    SupervisorTimings timings;
    timings.launchWait = 0ms;
    auto supervisor = makeSupervisor(timings);
    ServerFolder other;
    const std::int64_t otherFolders = startOutside(other, 27116);
    QVERIFY(supervisor->launch());
    const std::int64_t server = supervisor->serverPid();

    supervisor->stop();

    QTRY_VERIFY_WITH_TIMEOUT(!platform::processIsAlive(server), patience);
    QTest::qWait(int(timings.stopGrace.count()) + 500); // past the hard end
    QVERIFY(platform::processIsAlive(otherFolders));
}

void tst_Supervisor::stuckServerIsEndedHardAfterTheGrace() {
    // a server that does not act on the polite request: it ignores SIGTERM
    QTemporaryDir folder;
    const QString program = folder.filePath(serverName);
    writeFile(program, "#!/bin/sh\ntrap '' TERM\nexec sleep 60\n");
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    SupervisorSetup setup;
    setup.timings.launchWait = 0ms;
    setup.timings.stopGrace = 500ms;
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
    SupervisorTimings timings;
    timings.tick = 100ms;
    timings.launchWait = 0ms;
    auto supervisor = makeSupervisor(timings);
    QSignalSpy failures(supervisor.get(), &Supervisor::startFailed);
    const std::int64_t outside = startOutside(m_folder, 27117); // e.g. already running at launcher start
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);

    supervisor->operatorStart(Supervisor::StartMode::Now);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), alreadyRunningText());
    supervisor->operatorStart(Supervisor::StartMode::KeepUp);
    QSignalSpy ticks(&supervisor->watchdogTimer(), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, patience);

    QCOMPARE(startCount(m_log), 1);
    QCOMPARE(supervisor->serverPid(), outside);

    // once it is gone, the watchdog starts this launcher's own
    QCOMPARE(::kill(pid_t(outside), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 2, patience);
    QVERIFY(supervisor->serverPid() != outside);
}

QTEST_GUILESS_MAIN(tst_Supervisor)
#include "tst_Supervisor.moc"
