// Starting, stopping and watching real stand-in servers (hlds.exe) and a stand-in ServerDoc on the
// test display. The stop command ends every *hlds.exe of the machine, hence the "hlds" lock.
#include "LauncherUnderTest.h"
#include "StandinLog.h"
#include "StandinRecords.h"
#include "process/ProcessKill.h"
#include "process/ServerControl.h"
#include "process/WindowLookup.h"
#include "schedule/Scheduler.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tw;
using namespace tw::test;

namespace {

// Every character a shell would act on, and some that are not ASCII; '"' ends a field of hlds.cfg.
const QString awkwardFolder =
    QStringLiteral("Half Life; $(touch injected) `touch injected` 'q' & %TEMP% | ü *");
constexpr int patience = 30000; // only guards against a hanging test

bool isRunning(std::int64_t pid) {
    for (const platform::ProcessEntry& process : platform::runningProcesses())
        if (process.pid == pid)
            return true;
    return false;
}

std::string windowTitle(std::uintptr_t id) {
    for (const platform::TopWindow& window : platform::topLevelWindows())
        if (window.id == id)
            return window.title;
    return {};
}

std::int64_t startDirectly(const QString& program) {
    const auto pid = platform::startProgram(program.toStdString(), {}, {}, platform::WindowShow::NormalFocus);
    return pid.value_or(0);
}

} // namespace

class tst_ServerProcess : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void launchPassesTheCommandLineExactly();
    void stopEndsEveryServerAndNothingElse();
    void stopWithoutServerWindowEndsNothing();
    void command2EndsTheServerOnly();
    void watchdogRestartsAVanishedServerOnce();
    void serverDocGetsTheServerCommandLine();

private:
    std::unique_ptr<LauncherUnderTest> makeLauncher(int timerIntervalMs = 60000);
    standin::StartRecord onlyStart() const;

    QTemporaryDir m_logDir;
    QString m_log;
    std::vector<std::int64_t> m_bystanders; // programs a test started itself
};

void tst_ServerProcess::init() {
    m_log = m_logDir.filePath(QStringLiteral("starts-%1.log").arg(QTest::currentTestFunction()));
    qputenv("TARNWICK_STANDIN_LOG", QFile::encodeName(m_log));
}

void tst_ServerProcess::cleanup() {
    Killapp(QStringLiteral("hlds.exe"));
    for (const std::int64_t pid : m_bystanders)
        platform::terminateProcess(pid);
    m_bystanders.clear();
}

std::unique_ptr<LauncherUnderTest> tst_ServerProcess::makeLauncher(int timerIntervalMs) {
    Environment env;
    env.timerIntervalMs = timerIntervalMs;
    env.launchWaitMs = 6000; // twice the shipped wait: the test machine may be busy
    auto launcher =
        std::make_unique<LauncherUnderTest>(awkwardFolder, standinImage(STANDIN_HLDS), std::move(env));
    launcher->setCommandLine(QStringLiteral("27015"), QStringLiteral("12"), QStringLiteral("de dust2"), {},
                             Qt::Checked);
    launcher->setStartChoices(Qt::Unchecked, Qt::Unchecked, Qt::Unchecked);
    launcher->form().show();
    return launcher;
}

standin::StartRecord tst_ServerProcess::onlyStart() const {
    const auto records = standin::readStartRecords(m_log.toStdString());
    if (records.size() != 1)
        qFatal("expected one start, found %zu", records.size());
    return records.front();
}

void tst_ServerProcess::launchPassesTheCommandLineExactly() {
    auto launcher = makeLauncher();
    const QString launcherDir = QDir::currentPath();

    launcher->ui().mnuStart->trigger();

    QCOMPARE(startCount(m_log), 1);
    const standin::StartRecord start = onlyStart();
    const std::vector<std::string> expected{launcher->serverProgram().toStdString(),
                                            "-game",
                                            "cstrike",
                                            "-port",
                                            "27015",
                                            "+maxplayers",
                                            "12",
                                            "+map",
                                            "de dust2",
                                            "+sv_lan",
                                            "1"};
    QCOMPARE(start.argv, expected);
    QCOMPARE(QString::fromStdString(start.workingDir), QFileInfo(launcher->halfLife()).canonicalFilePath());
    QCOMPARE(QDir::currentPath(), launcherDir);
    for (const QString& folder : {launcherDir, launcher->halfLife(), launcher->root()})
        QVERIFY2(!QFile::exists(folder + QStringLiteral("/injected")), qPrintable(folder));

    QCOMPARE(launcher->state().ServerProcessId, start.pid);
    const std::uintptr_t window = launcher->state().ServerWindow;
    QVERIFY(window != 0);
    QCOMPARE(window, WindowOfProcess(platform::topLevelWindows(), start.pid));
    QVERIFY(QString::fromStdString(windowTitle(window)).contains(QStringLiteral("HLDS")));
    QCOMPARE(launcher->form().windowTitle(), QStringLiteral("Tarnwick: Running"));
    QVERIFY(launcher->wasMinimised());
}

void tst_ServerProcess::stopEndsEveryServerAndNothingElse() {
    auto launcher = makeLauncher();
    QTemporaryDir elsewhere;
    const QByteArray image = standinImage(STANDIN_HLDS);
    installProgram(elsewhere.filePath(QStringLiteral("MYHLDS.EXE")), image);
    installProgram(elsewhere.filePath(QStringLiteral("hlds.exe2")), image);
    const std::int64_t namedAlike = startDirectly(elsewhere.filePath(QStringLiteral("MYHLDS.EXE")));
    const std::int64_t bystander = startDirectly(elsewhere.filePath(QStringLiteral("hlds.exe2")));
    m_bystanders = {namedAlike, bystander};
    launcher->ui().mnuStart->trigger();
    const std::int64_t server = launcher->state().ServerProcessId;
    QVERIFY(server != 0 && namedAlike != 0 && bystander != 0);
    QTRY_VERIFY_WITH_TIMEOUT(WindowOfProcess(platform::topLevelWindows(), namedAlike) != 0, patience);
    launcher->form().scheduler().Timer2().start();
    launcher->form().server().Timer3().start();

    launcher->ui().mnuStop->trigger();

    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(server) && !isRunning(namedAlike), patience);
    QVERIFY(isRunning(bystander));
    QCOMPARE(launcher->form().windowTitle(), QStringLiteral("Tarnwick: Idle"));
    QVERIFY(!launcher->form().scheduler().Timer2().isActive());
    QVERIFY(!launcher->form().server().Timer3().isActive());
    QCOMPARE(launcher->state().ServerWindow, std::uintptr_t(0));
}

void tst_ServerProcess::stopWithoutServerWindowEndsNothing() {
    auto launcher = makeLauncher();
    QVERIFY(FindWindowByTitle(QStringLiteral("HLDS")) == 0);
    const std::uintptr_t earlierWindow = launcher->form().winId();
    launcher->state().ServerWindow = earlierWindow;
    launcher->form().server().Timer3().start();

    launcher->ui().mnuStop->trigger();

    QCOMPARE(launcher->form().windowTitle(), QStringLiteral("Tarnwick: Idle"));
    QVERIFY(!launcher->form().server().Timer3().isActive());
    QCOMPARE(launcher->state().ServerWindow, earlierWindow);
}

void tst_ServerProcess::command2EndsTheServerOnly() {
    auto launcher = makeLauncher();
    launcher->ui().mnuStart->trigger();
    const std::int64_t server = launcher->state().ServerProcessId;
    const std::uintptr_t window = launcher->state().ServerWindow;
    QVERIFY(server != 0);
    launcher->form().server().Timer3().start();

    launcher->ui().Command2->click();

    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(server), patience);
    QCOMPARE(launcher->form().windowTitle(), QStringLiteral("Tarnwick: Running"));
    QVERIFY(launcher->form().server().Timer3().isActive());
    QCOMPARE(launcher->state().ServerWindow, window);
}

void tst_ServerProcess::watchdogRestartsAVanishedServerOnce() {
    auto launcher = makeLauncher(500);
    ServerControl& server = launcher->form().server();
    launcher->setStartChoices(Qt::Unchecked, Qt::Unchecked, Qt::Checked);

    launcher->ui().mnuStart->trigger();
    QCOMPARE(startCount(m_log), 0); // the watchdog's first tick starts the server
    QTRY_VERIFY_WITH_TIMEOUT(launcher->state().ServerWindow != 0, patience);
    const std::uintptr_t firstWindow = launcher->state().ServerWindow;
    const std::int64_t firstServer = launcher->state().ServerProcessId;
    const QDateTime firstStart = launcher->state().ServerStartTime;

    // while its window is up, ticks start nothing more
    QSignalSpy ticks(&server.Timer3(), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, patience);
    QCOMPARE(startCount(m_log), 1);
    QCOMPARE(launcher->state().ServerWindow, firstWindow);

    QVERIFY(platform::terminateProcess(firstServer));

    // the X server may hand the new window the old one's id, so the new server is told by its process
    const auto restarted = [&] {
        const LauncherState& state = launcher->state();
        return state.ServerProcessId != firstServer && state.ServerWindow != 0 &&
               state.ServerWindow == WindowOfProcess(platform::topLevelWindows(), state.ServerProcessId);
    };
    QTRY_VERIFY_WITH_TIMEOUT(restarted(), patience);
    const auto records = standin::readStartRecords(m_log.toStdString());
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[1].pid, launcher->state().ServerProcessId);
    QVERIFY(launcher->state().ServerStartTime > firstStart);
    QVERIFY(server.Timer3().isActive());
}

void tst_ServerProcess::serverDocGetsTheServerCommandLine() {
    auto launcher = makeLauncher();
    const QString serverDocFolder = launcher->root() + QStringLiteral("/Server Doc; $(x)");
    const QString serverDoc = serverDocFolder + QStringLiteral("/serverdoc.exe");
    installProgram(serverDoc, standinImage(STANDIN_SERVERDOC));
    launcher->ui().txtServerDoc->setText(serverDocFolder);
    launcher->ui().chkLan->setCheckState(Qt::PartiallyChecked);
    launcher->setStartChoices(Qt::Checked, Qt::Unchecked, Qt::Checked);

    launcher->ui().mnuStart->trigger();

    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);
    const standin::StartRecord start = onlyStart();
    const std::vector<std::string> expected{serverDoc.toStdString(),
                                            launcher->serverProgram().toStdString(),
                                            "+sv_lan",
                                            "1",
                                            "-game",
                                            "cstrike",
                                            "-port",
                                            "27015",
                                            "+maxplayers",
                                            "12",
                                            "+map",
                                            "de dust2"};
    QCOMPARE(start.argv, expected);
    QCOMPARE(QString::fromStdString(start.workingDir), QFileInfo(QDir::currentPath()).canonicalFilePath());
    QCOMPARE(launcher->form().windowTitle(), QStringLiteral("Tarnwick: Running"));
    QVERIFY(!launcher->form().server().Timer3().isActive());
    QCOMPARE(launcher->state().ServerProcessId, 0);
    QVERIFY(!launcher->wasMinimised());
}

QTEST_MAIN(tst_ServerProcess)
#include "tst_ServerProcess.moc"
