// Starting, stopping and watching real stand-in servers (hlds.exe) and a stand-in ServerDoc on the
// test display. Each test ends only what it started: its launcher the servers of its folder, and
// the cleanup the programs the test started itself.
#include "LauncherUnderTest.h"
#include "StandinLog.h"
#include "StandinRecords.h"
#include "core/process/WindowLookup.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tw;
using namespace tw::test;

namespace {

// Every character a shell would act on, and some that are not ASCII; '"' ends a field of hlds.cfg.
#ifdef Q_OS_WIN
// (Windows file names cannot hold '|' or '*')
const QString awkwardFolder =
    QStringLiteral("Half Life; $(touch injected) `touch injected` 'q' & %TEMP% ^ ü");
#else
// The launcher's folder gets this name; if any part of launching went through a shell, a file
// named "injected" would appear, which the first test checks for.
const QString awkwardFolder =
    QStringLiteral("Half Life; $(touch injected) `touch injected` 'q' & %TEMP% | ü *");
#endif
constexpr int patience = 30000; // only guards against a hanging test

// What makeLauncher's form puts on the server's command line: the mod, port, players and map, and
// (chkLan ticked or grey) the LAN switch.
const QStringList formArguments{QStringLiteral("-game"),       QStringLiteral("cstrike"),
                                QStringLiteral("-port"),       QStringLiteral("27015"),
                                QStringLiteral("+maxplayers"), QStringLiteral("12"),
                                QStringLiteral("+map"),        QStringLiteral("de dust2")};
// When the server is launched directly, these follow the form's arguments; when ServerDoc launches
// it, they come before them, as the two expected lists show.
const QStringList lanArguments{QStringLiteral("+sv_lan"), QStringLiteral("1")};

// As Qt text, so that a failed comparison shows both lists.
QStringList texts(const std::vector<std::string>& strings) {
    QStringList list;
    for (const std::string& string : strings)
        list << QString::fromStdString(string);
    return list;
}

// One snapshot of the process list per call; a pid reused by another program would also count as
// running.
bool isRunning(std::int64_t pid) {
    for (const platform::ProcessEntry& process : platform::runningProcesses())
        if (process.pid == pid)
            return true;
    return false;
}

// Returns an empty string when no top-level window has the id.
std::string windowTitle(std::uintptr_t id) {
    for (const platform::TopWindow& window : platform::topLevelWindows())
        if (window.id == id)
            return window.title;
    return {};
}

// Started outside the launcher, so it is none of the launcher's own servers; 0 when starting
// fails, which the tests check before relying on it.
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
    void stopEndsThisFoldersServersAndNothingElse();
    void stopWithoutServerEndsNothing();
    void command2EndsTheServerOnly();
    void watchdogRestartsAVanishedServerOnce();
    void alwaysUpKeepsOneServer_data();
    void alwaysUpKeepsOneServer();
    void serverDocGetsTheServerCommandLine();

private:
    std::unique_ptr<LauncherUnderTest> makeLauncher(int timerIntervalMs = 60000, int launchWaitMs = 6000);
    standin::StartRecord onlyStart() const;

    // The folder lives as long as the test object, so every test's start log sits in it under its
    // own name.
    QTemporaryDir m_logDir;
    QString m_log;
    std::vector<std::int64_t> m_bystanders; // programs a test started itself
};

// The file name combines the test function with a hash of its data tag, so each row of a
// data-driven test counts its starts in a fresh file.
void tst_ServerProcess::init() {
    m_log = m_logDir.filePath(QStringLiteral("starts-%1-%2.log")
                                  .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                       QString::number(qHash(QTest::currentDataTag()))));
    qputenv("TARNWICK_STANDIN_LOG", QFile::encodeName(m_log));
}

// Only pids the test started itself are ended here; clearing the list leaves none for the next
// test.
void tst_ServerProcess::cleanup() {
    for (const std::int64_t pid : m_bystanders)
        platform::terminateProcess(pid);
    m_bystanders.clear();
}

// The form's port, players, map and ticked LAN box give exactly formArguments and lanArguments. A
// 1 s stop grace keeps waits for a hard end short. The form is shown so that window lookups on the
// display can find it.
std::unique_ptr<LauncherUnderTest> tst_ServerProcess::makeLauncher(int timerIntervalMs, int launchWaitMs) {
    Environment env;
    env.timings.tick = std::chrono::milliseconds(timerIntervalMs);
    env.timings.launchWait = std::chrono::milliseconds(launchWaitMs); // the default is twice the shipped wait
    env.timings.stopGrace = std::chrono::milliseconds(1000);
    auto launcher =
        std::make_unique<LauncherUnderTest>(awkwardFolder, standinImage(STANDIN_HLDS), std::move(env));
    launcher->setCommandLine(QStringLiteral("27015"), QStringLiteral("12"), QStringLiteral("de dust2"), {},
                             Qt::Checked);
    launcher->setStartChoices(Qt::Unchecked, Qt::Unchecked, Qt::Unchecked);
    launcher->form().show();
    return launcher;
}

// qFatal stops the whole run, since this helper returns a value and cannot use a Qt Test check;
// zero starts or several starts both end up here.
standin::StartRecord tst_ServerProcess::onlyStart() const {
    const auto records = standin::readStartRecords(m_log.toStdString());
    if (records.size() != 1)
        qFatal("expected one start, found %zu", records.size());
    return records.front();
}

void tst_ServerProcess::launchPassesTheCommandLineExactly() {
    auto launcher = makeLauncher();
    const QString launcherDir = QDir::currentPath();

    control<QAction>(launcher->form(), "mnuStart").trigger();

    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);
    const standin::StartRecord start = onlyStart();
    // The arguments must arrive one by one exactly as entered, with the awkward folder and the
    // map's space intact.
    const QStringList expected =
        QStringList{QDir::toNativeSeparators(launcher->serverProgram())} + formArguments + lanArguments;
    QCOMPARE(texts(start.argv), expected);
    QCOMPARE(QString::fromStdString(start.workingDir),
             QDir::toNativeSeparators(QFileInfo(launcher->halfLife()).canonicalFilePath()));
    // The server's working folder is the Half-Life folder, yet the launcher's own current folder
    // must stay unchanged.
    QCOMPARE(QDir::currentPath(), launcherDir);
    for (const QString& folder : {launcherDir, launcher->halfLife(), launcher->root()})
        QVERIFY2(!QFile::exists(folder + QStringLiteral("/injected")), qPrintable(folder));

    QCOMPARE(launcher->supervisor().serverPid(), start.pid);
    QTRY_VERIFY_WITH_TIMEOUT(launcher->wasMinimised(), patience); // after the launch wait
    const std::uintptr_t window = launcher->supervisor().serverWindow();
    QVERIFY(window != 0);
    // The window the supervisor records must be the top-level window of the started pid, not just
    // any window whose title matches.
    QCOMPARE(window, WindowOfProcess(platform::topLevelWindows(), start.pid));
    QVERIFY(QString::fromStdString(windowTitle(window)).contains(QStringLiteral("HLDS")));
    QCOMPARE(launcher->form().windowTitle(), QStringLiteral("Tarnwick: Running"));
}

void tst_ServerProcess::stopEndsThisFoldersServersAndNothingElse() {
    auto launcher = makeLauncher();
    QTemporaryDir elsewhere;
    const QByteArray image = standinImage(STANDIN_HLDS);
    // another folder's server, a program named alike there, and one more server of this folder
    // that the launcher did not start
    installProgram(elsewhere.filePath(QStringLiteral("hlds.exe")), image);
    installProgram(elsewhere.filePath(QStringLiteral("hlds.exe2")), image);
    // Ending "MYHLDS.EXE" below shows that stop ends every server in this folder, not only the one
    // it started, while "hlds.exe2" and the other folder's "hlds.exe" must survive.
    installProgram(launcher->halfLife() + QStringLiteral("/MYHLDS.EXE"), image);
    const std::int64_t otherFolders = startDirectly(elsewhere.filePath(QStringLiteral("hlds.exe")));
    const std::int64_t bystander = startDirectly(elsewhere.filePath(QStringLiteral("hlds.exe2")));
    m_bystanders = {otherFolders, bystander};
    control<QAction>(launcher->form(), "mnuStart").trigger();
    const std::int64_t server = launcher->supervisor().serverPid();
    const std::int64_t sameFolder = startDirectly(launcher->halfLife() + QStringLiteral("/MYHLDS.EXE"));
    m_bystanders.push_back(sameFolder);
    QVERIFY(server != 0 && otherFolders != 0 && bystander != 0 && sameFolder != 0);
    // Waiting for the other folder's window makes sure that server is fully up before stop, so its
    // survival means something.
    QTRY_VERIFY_WITH_TIMEOUT(WindowOfProcess(platform::topLevelWindows(), otherFolders) != 0, patience);
    // the schedule and the watchdog both armed, as "Start Server" leaves them
    launcher->supervisor().operatorStart(Supervisor::StartMode::Schedule);
    launcher->supervisor().operatorStart(Supervisor::StartMode::KeepUp);

    control<QAction>(launcher->form(), "mnuStop").trigger();

    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(server) && !isRunning(sameFolder), patience);
    QVERIFY(isRunning(otherFolders));
    QVERIFY(isRunning(bystander));
    QCOMPARE(launcher->form().windowTitle(), QStringLiteral("Tarnwick: Idle"));
    // Stop also disarms the schedule and the watchdog and forgets the server's window.
    QVERIFY(!launcher->supervisor().schedules());
    QVERIFY(!launcher->supervisor().keepsUp());
    QCOMPARE(launcher->supervisor().serverWindow(), std::uintptr_t(0));
}

// With no server started, stop still sets the title to Idle and turns the watchdog off. Waiting
// past stopGrace plus 500 ms shows that no delayed hard end reaches the other folder's server.
void tst_ServerProcess::stopWithoutServerEndsNothing() {
    auto launcher = makeLauncher();
    QTemporaryDir elsewhere;
    installProgram(elsewhere.filePath(QStringLiteral("hlds.exe")), standinImage(STANDIN_HLDS));
    const std::int64_t otherFolders = startDirectly(elsewhere.filePath(QStringLiteral("hlds.exe")));
    m_bystanders = {otherFolders};
    QTRY_VERIFY_WITH_TIMEOUT(WindowOfProcess(platform::topLevelWindows(), otherFolders) != 0, patience);
    launcher->supervisor().operatorStart(Supervisor::StartMode::KeepUp);

    control<QAction>(launcher->form(), "mnuStop").trigger();

    QCOMPARE(launcher->form().windowTitle(), QStringLiteral("Tarnwick: Idle"));
    QVERIFY(!launcher->supervisor().keepsUp());
    QCOMPARE(launcher->supervisor().serverPid(), 0);
    QTest::qWait(partsOf(launcher->form()).environment.timings.stopGrace.count() + 500); // past a hard end
    QVERIFY(isRunning(otherFolders));
}

// Command2 ends the running server but leaves the watchdog on.
void tst_ServerProcess::command2EndsTheServerOnly() {
    auto launcher = makeLauncher();
    control<QAction>(launcher->form(), "mnuStart").trigger();
    const std::int64_t server = launcher->supervisor().serverPid();
    QVERIFY(server != 0);
    QTRY_VERIFY_WITH_TIMEOUT(launcher->wasMinimised(), patience); // after the launch wait
    const std::uintptr_t window = launcher->supervisor().serverWindow();
    QVERIFY(window != 0);
    launcher->supervisor().operatorStart(Supervisor::StartMode::KeepUp);

    control<QPushButton>(launcher->form(), "Command2").click();

    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(server), patience);
    QVERIFY(launcher->supervisor().keepsUp());
    // the watchdog stays on, so the ended server is replaced by exactly one new one, and the
    // caption tells the restart
    QTRY_VERIFY_WITH_TIMEOUT(isRunning(launcher->supervisor().serverPid()), patience);
    QVERIFY(launcher->supervisor().serverPid() != server);
    // Exactly two start records: the first launch and one restart.
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 2, patience);
    QVERIFY2(launcher->form().windowTitle().startsWith(
                 QStringLiteral("Tarnwick: Running (restarted 1 time, last ")),
             qPrintable(launcher->form().windowTitle()));
}

// A 500 ms watchdog tick keeps the restart quick; the third start choice is ticked here.
void tst_ServerProcess::watchdogRestartsAVanishedServerOnce() {
    auto launcher = makeLauncher(500);
    launcher->setStartChoices(Qt::Unchecked, Qt::Unchecked, Qt::Checked);

    control<QAction>(launcher->form(), "mnuStart").trigger();
    QCOMPARE(startCount(m_log), 0); // the watchdog's first tick starts the server
    QTRY_VERIFY_WITH_TIMEOUT(launcher->supervisor().serverWindow() != 0, patience);
    const std::uintptr_t firstWindow = launcher->supervisor().serverWindow();
    const std::int64_t firstServer = launcher->supervisor().serverPid();
    const QDateTime firstStart = launcher->supervisor().serverStartTime();

    // while its window is up, ticks start nothing more
    QSignalSpy ticks(&launcher->supervisor(), &Supervisor::watchdogTicked);
    // Three or more ticks with the window up must start nothing more.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, patience);
    QCOMPARE(startCount(m_log), 1);
    QCOMPARE(launcher->supervisor().serverWindow(), firstWindow);

    // The server is ended outside the launcher, so only the watchdog can notice it and start
    // another.
    QVERIFY(platform::terminateProcess(firstServer));

    // the X server may hand the new window the old one's id, so the new server is told by its process
    const auto restarted = [&] {
        Supervisor& supervisor = launcher->supervisor();
        return supervisor.serverPid() != firstServer && supervisor.serverWindow() != 0 &&
               supervisor.serverWindow() ==
                   WindowOfProcess(platform::topLevelWindows(), supervisor.serverPid());
    };
    QTRY_VERIFY_WITH_TIMEOUT(restarted(), patience);
    const auto records = standin::readStartRecords(m_log.toStdString());
    // Exactly two starts, the second being the pid the supervisor now holds.
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[1].pid, launcher->supervisor().serverPid());
    QVERIFY(launcher->supervisor().serverStartTime() > firstStart);
    QVERIFY(launcher->supervisor().keepsUp());
}

void tst_ServerProcess::alwaysUpKeepsOneServer_data() {
    QTest::addColumn<int>("windowAfterMs");
    QTest::addColumn<bool>("foreignWindow");
    QTest::newRow("window later than the launch wait") << 2500 << false;
    QTest::newRow("foreign hlds window above the server's") << 0 << true;
}

void tst_ServerProcess::alwaysUpKeepsOneServer() {
    QFETCH(int, windowAfterMs);
    QFETCH(bool, foreignWindow);
    // Set only for the delayed-window row; the scope guard removes it even when a check returns
    // early, so later tests never see it.
    if (windowAfterMs > 0)
        qputenv("TARNWICK_STANDIN_WINDOW_AFTER_MS", QByteArray::number(windowAfterMs));
    const auto noLateWindow = qScopeGuard([] { qunsetenv("TARNWICK_STANDIN_WINDOW_AFTER_MS"); });
    auto launcher = makeLauncher(200, 300);
    launcher->setStartChoices(Qt::Unchecked, Qt::Unchecked, Qt::Checked);
    QWidget notes;
    notes.setWindowTitle(QStringLiteral("hlds.cfg - notes"));

    control<QAction>(launcher->form(), "mnuStart").trigger();
    QTRY_VERIFY_WITH_TIMEOUT(launcher->supervisor().serverPid() != 0, patience);
    const std::int64_t server = launcher->supervisor().serverPid();
    // the window is recorded against its process, on a tick after it appeared
    QTRY_VERIFY_WITH_TIMEOUT(launcher->supervisor().serverWindow() != 0, patience);
    QCOMPARE(launcher->supervisor().serverWindow(), WindowOfProcess(platform::topLevelWindows(), server));
    if (foreignWindow) {
        notes.show();
        notes.raise();
        QVERIFY(QTest::qWaitForWindowExposed(&notes));
        // Waiting until the title search finds the notes window first shows that a title match
        // that is not the server is really in place during the ticks.
        QTRY_COMPARE_WITH_TIMEOUT(FindWindowByTitle(serverWindowSearchText()), std::uintptr_t(notes.winId()),
                                  patience);
    }

    QSignalSpy ticks(&launcher->supervisor(), &Supervisor::watchdogTicked);
    // Ten ticks of 200 ms with still one start and the same pid: neither the late window nor the
    // foreign one caused a second server.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 10, patience);
    QCOMPARE(startCount(m_log), 1);
    QCOMPARE(launcher->supervisor().serverPid(), server);
    QVERIFY(isRunning(server));
}

// The ServerDoc folder holds shell characters too; a grey LAN box still adds the LAN switch.
void tst_ServerProcess::serverDocGetsTheServerCommandLine() {
    auto launcher = makeLauncher();
    const QString serverDocFolder = launcher->root() + QStringLiteral("/Server Doc; $(x)");
    const QString serverDoc = serverDocFolder + QStringLiteral("/serverdoc.exe");
    installProgram(serverDoc, standinImage(STANDIN_SERVERDOC));
    control<QLineEdit>(launcher->form(), "txtServerDoc").setText(serverDocFolder);
    control<QCheckBox>(launcher->form(), "chkLan").setCheckState(Qt::PartiallyChecked);
    launcher->setStartChoices(Qt::Checked, Qt::Unchecked, Qt::Checked);

    control<QAction>(launcher->form(), "mnuStart").trigger();

    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);
    const standin::StartRecord start = onlyStart();
    const QStringList expected = QStringList{QDir::toNativeSeparators(serverDoc),
                                             QDir::toNativeSeparators(launcher->serverProgram())} +
                                 lanArguments + formArguments;
    QCOMPARE(texts(start.argv), expected);
    // Here the working folder is the launcher's current folder, not the Half-Life folder.
    QCOMPARE(QString::fromStdString(start.workingDir),
             QDir::toNativeSeparators(QFileInfo(QDir::currentPath()).canonicalFilePath()));
    QCOMPARE(launcher->form().windowTitle(), QStringLiteral("Tarnwick: Running"));
    // Even with the third start choice ticked, the supervisor holds no server pid, does not keep
    // it up and does not minimise a window.
    QVERIFY(!launcher->supervisor().keepsUp());
    QCOMPARE(launcher->supervisor().serverPid(), 0);
    QVERIFY(!launcher->wasMinimised());
}

QTEST_MAIN(tst_ServerProcess)
#include "tst_ServerProcess.moc"
