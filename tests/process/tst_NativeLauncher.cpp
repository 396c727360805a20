// The native server driven through the main window: the console stand-in installed as hlds_linux
// beside the window stand-in hlds.exe, started, restarted after a crash or a hang, and stopped,
// with its output in the Server Console. No server window is needed.
#include "LauncherUnderTest.h"
#include "StandinLog.h"
#include "StandinRecords.h"
#include "gui/console/ConsoleLines.h"
#include "gui/console/ServerConsole.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <csignal>

using namespace tw;
using namespace tw::test;

namespace {

constexpr int patience = 30000; // only guards against a hanging test

std::vector<standin::StartRecord> records(const QString& log) {
    return startCount(log) > 0 ? standin::readStartRecords(log.toStdString())
                               : std::vector<standin::StartRecord>{};
}

} // namespace

class tst_NativeLauncher : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsTheNativeServerWithItsLibraryPath();
    void serverDocIsRefusedForTheNativeServer();
    void crashIsRestartedAndStopEndsIt();
    void hungServerIsEnded_data();
    void hungServerIsEnded();

private:
    std::unique_ptr<LauncherUnderTest> makeLauncher(Qt::CheckState alwaysUp, bool restartIfHung);
    // The whole Server Console text, searched by the tests for the server's output and the probe's
    // notes.
    QString console() { return partsOf(m_launcher->form()).console.lines().text(); }

    QTemporaryDir m_logDir;
    QString m_log;
    quint16 m_port = 0;
    std::unique_ptr<LauncherUnderTest> m_launcher;
};

void tst_NativeLauncher::init() {
    m_log = m_logDir.filePath(QStringLiteral("starts-%1-%2.log")
                                  .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                       QString::number(qHash(QTest::currentDataTag()))));
    qputenv("TARNWICK_STANDIN_LOG", QFile::encodeName(m_log));
    // A fresh free port for each test, passed to the server's command line and watched by the hang
    // probe.
    m_port = freeUdpPort();
}

void tst_NativeLauncher::cleanup() {
    if (m_launcher) {
        for (const standin::StartRecord& record : records(m_log)) {
            ::kill(pid_t(record.pid), SIGCONT);
            platform::terminateProcess(record.pid);
        }
        m_launcher->supervisor().stop();
    }
    m_launcher.reset();
    qunsetenv("TARNWICK_STANDIN_LOG");
}

std::unique_ptr<LauncherUnderTest> tst_NativeLauncher::makeLauncher(Qt::CheckState alwaysUp,
                                                                    bool restartIfHung) {
    Environment env;
    env.timings.tick = std::chrono::milliseconds(60000); // restarts come from exit events, not ticks
    // A short launch wait and stop grace keep starts and stops within the test's patience.
    env.timings.launchWait = std::chrono::milliseconds(200);
    env.timings.stopGrace = std::chrono::milliseconds(1000);
    // The hang probe gets its own short timings, so a frozen server is judged hung in about a
    // second.
    env.hangTimings = HangProbeTimings{600, 100, 1000};
    // The folder name holds ';' and "$(x)". The argv and working-directory checks show the path
    // still reaches the server exactly as given.
    auto launcher = std::make_unique<LauncherUnderTest>(QStringLiteral("Half Life; $(x)"),
                                                        standinImage(STANDIN_HLDS), std::move(env));
    installProgram(launcher->halfLife() + QStringLiteral("/hlds_linux"), standinImage(STANDIN_HLDS_LINUX));
    launcher->setCommandLine(QString::number(m_port), QStringLiteral("12"), QStringLiteral("de_dust"), {},
                             Qt::Unchecked);
    launcher->setStartChoices(Qt::Unchecked, Qt::Unchecked, alwaysUp);
    // Only hungServerIsEnded enables this checkbox. The other tests keep hang detection off.
    control<QCheckBox>(launcher->form(), "chkRestartIfHung").setChecked(restartIfHung);
    return launcher;
}

void tst_NativeLauncher::startsTheNativeServerWithItsLibraryPath() {
    // This is the launcher's own library path. The server should receive its own folder prepended,
    // joined with ':'.
    qputenv("LD_LIBRARY_PATH", "/opt/launcher-libs");
    // The guard unsets the variable on every exit, including a QCOMPARE that fails and returns
    // early.
    const auto restore = qScopeGuard([] { qunsetenv("LD_LIBRARY_PATH"); });
    m_launcher = makeLauncher(Qt::Unchecked, false);
    partsOf(m_launcher->form()).console.showConsole();
    control<QAction>(m_launcher->form(), "mnuStart").trigger();

    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);
    const standin::StartRecord record = records(m_log).front();
    const std::string folder = m_launcher->halfLife().toStdString();
    // Port, maxplayers and map come from the fields set in makeLauncher, each passed as its own
    // argument.
    const std::vector<std::string> argv{
        folder + "/hlds_linux", "-game", "cstrike", "-port",  std::to_string(m_port),
        "+maxplayers",          "12",    "+map",    "de_dust"};
    QCOMPARE(record.argv, argv);
    QCOMPARE(record.workingDir, folder);
    QVERIFY(record.environment.count("LD_LIBRARY_PATH"));
    QCOMPARE(record.environment.at("LD_LIBRARY_PATH"), folder + ":/opt/launcher-libs");
    QCOMPARE(m_launcher->supervisor().serverPid(), record.pid);

    // its output is shown in the console, after the note naming the run's log
    QTRY_VERIFY_WITH_TIMEOUT(console().contains(QStringLiteral("\nServer ready")), patience);
    // The server's output appears after the console's note, and that note names the server-logs
    // folder under the launcher's root.
    QVERIFY2(console().contains(QStringLiteral("\nMap: de_dust\nServer ready")), qPrintable(console()));
    QVERIFY(
        console().contains(QDir::toNativeSeparators(m_launcher->root() + QStringLiteral("/server-logs"))));
    QVERIFY(m_launcher->prompts.messages.empty());
}

void tst_NativeLauncher::serverDocIsRefusedForTheNativeServer() {
    m_launcher = makeLauncher(Qt::Unchecked, false);
    // Enabling ServerDoc with the native server must produce one prompt naming hlds_linux, leave
    // the caption unchanged, and start nothing.
    control<QLineEdit>(m_launcher->form(), "txtServerDoc").setText(m_launcher->root());
    control<QCheckBox>(m_launcher->form(), "chkServerDoc").setEnabled(true);
    control<QCheckBox>(m_launcher->form(), "chkServerDoc").setCheckState(Qt::Checked);
    const QString caption = m_launcher->form().windowTitle();
    control<QAction>(m_launcher->form(), "mnuStart").trigger();

    QCOMPARE(m_launcher->prompts.texts().size(), 1);
    QVERIFY(m_launcher->prompts.texts().first().contains(QStringLiteral("hlds_linux")));
    QCOMPARE(m_launcher->form().windowTitle(), caption);
    QTest::qWait(500); // a start would have written its record by now
    QCOMPARE(startCount(m_log), 0);
}

void tst_NativeLauncher::crashIsRestartedAndStopEndsIt() {
    m_launcher = makeLauncher(Qt::Checked, false);
    control<QAction>(m_launcher->form(), "mnuStart").trigger();
    m_launcher->supervisor().watchdogTick(); // the first tick starts it
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);
    const std::int64_t first = records(m_log).front().pid;

    // SIGKILL simulates a crash. The tick is sixty seconds, so the quick restart must come from
    // the exit event under Always Up.
    QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 2, patience);
    const std::int64_t second = records(m_log).back().pid;
    QTRY_COMPARE(m_launcher->supervisor().serverPid(), second);

    control<QAction>(m_launcher->form(), "mnuStop").trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!platform::processIsAlive(second), patience);
    QCOMPARE(m_launcher->form().windowTitle(), QStringLiteral("Tarnwick: Idle"));
    // The wait gives any unwanted restart time to write a record, which the count below would then
    // catch.
    QTest::qWait(300);
    QCOMPARE(startCount(m_log), 2);
}

void tst_NativeLauncher::hungServerIsEnded_data() {
    QTest::addColumn<Qt::CheckState>("alwaysUp");
    QTest::addColumn<int>("starts");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Always Up: started again") << Qt::Checked << 2 << "Tarnwick: Server hung, restarting";
    QTest::newRow("ended only") << Qt::Unchecked << 1 << "Tarnwick: Server hung, ended";
}

void tst_NativeLauncher::hungServerIsEnded() {
    QFETCH(Qt::CheckState, alwaysUp);
    QFETCH(int, starts);
    QFETCH(QString, caption);
    m_launcher = makeLauncher(alwaysUp, true);
    // The spy keeps every caption change, because the hung caption may be replaced before the test
    // looks.
    QSignalSpy captions(&m_launcher->form(), &QWidget::windowTitleChanged);
    control<QAction>(m_launcher->form(), "mnuStart").trigger();
    // Under Always Up the first tick starts the server, as in crashIsRestartedAndStopEndsIt.
    if (alwaysUp == Qt::Checked)
        m_launcher->supervisor().watchdogTick();
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);
    const std::int64_t first = records(m_log).front().pid;

    // answers show in the uptime area
    QLabel* status = &control<QLabel>(m_launcher->form(), "lblServerStatus");
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("de_dust, 0/12 players"), patience);

    QCOMPARE(::kill(pid_t(first), SIGSTOP), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!platform::processIsAlive(first), patience);
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), starts, patience);
    QTRY_VERIFY(console().contains(QStringLiteral("The server stopped answering queries")));
    bool told = false;
    // Scans every recorded caption for the expected one, whatever the window shows now.
    for (const QList<QVariant>& change : captions)
        told = told || change.first().toString() == caption;
    QVERIFY2(told, qPrintable(m_launcher->form().windowTitle()));

    if (starts == 2) { // the new server is watched afresh and answers again
        // The newest record is the restarted server, which the probe must watch again from the
        // start.
        const std::int64_t second = records(m_log).back().pid;
        QTRY_COMPARE(m_launcher->supervisor().serverPid(), second);
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("de_dust, 0/12 players"), patience);
        QVERIFY(platform::processIsAlive(second));
    } else {
        // The wait gives an unwanted restart time to be logged before the start count is checked.
        QTest::qWait(500);
        QCOMPARE(startCount(m_log), 1);
        // A pid of 0 means the supervisor holds no server after ending the hung one.
        QCOMPARE(m_launcher->supervisor().serverPid(), 0);
    }
}

QTEST_MAIN(tst_NativeLauncher)
#include "tst_NativeLauncher.moc"
