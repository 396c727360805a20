// The built tarnwick program, seen from outside: two launchers on one demo copy under the test
// display's window manager, each told "Start Server" through its Server menu with the keyboard
// (xdotool). The second start is refused, so the folder runs one stand-in server.
#include "StandinLog.h"
#include "StandinRecords.h"
#include "TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace tw::test;

namespace {

constexpr int patience = 30000; // only guards against a hanging test

QString xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(patience);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The viewable top-level windows of process `pid` whose title matches `title` (a regular
// expression), as the X server sees them.
QStringList windowsOf(qint64 pid, const QString& title) {
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)});
    const QRegularExpression pattern(title);
    QStringList windows;
    for (const QString& window : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (windows.contains(window) ||
            !pattern.match(xdotool({QStringLiteral("getwindowname"), window})).hasMatch())
            continue;
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        info.waitForFinished(patience);
        if (QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("IsViewable")))
            windows.push_back(window);
    }
    return windows;
}

// The main window (its caption tells the server's state) and the message boxes (titled "Tarnwick",
// as are the tray icon of a launcher whose server started and an open menu).
const QString mainWindow = QStringLiteral("^Tarnwick: ");
const QString messageBox = QStringLiteral("^Tarnwick$");

// Chooses "Start Server", the second item of the Server menu (the menu bar's second menu), with the
// keyboard.
void chooseStartServer(const QString& window) {
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("alt"),
             QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Down"),
             QStringLiteral("Return")});
}

// A fresh demo copy has no starting map: the first "Start Server" asks for one and puts the keyboard
// into the Map box, where the operator types it and starts again.
void startWithMap(qint64 pid, const QString& window) {
    chooseStartServer(window);
    QTRY_COMPARE_WITH_TIMEOUT(windowsOf(pid, messageBox).size(), 1, patience);
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(windowsOf(pid, messageBox).isEmpty(), patience);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
             QStringLiteral("de_dust2")});
    chooseStartServer(window);
}

} // namespace

class tst_LauncherBinary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondLauncherOnOneFolderStartsNoSecondServer();
    void cleanup();

private:
    QProcess* startLauncher();

    QTemporaryDir m_dir;
    QString m_demo;
    QString m_log;
    std::vector<std::unique_ptr<QProcess>> m_launchers;
};

void tst_LauncherBinary::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    m_demo = m_dir.filePath(QStringLiteral("demo"));
    QCOMPARE(QProcess::execute(QStringLiteral(TARNWICK_DEMO_DIR "/../scripts/make-demo-copy"),
                               {m_demo, QStringLiteral(TARNWICK_BIN_DIR)}),
             0);
    QVERIFY(QFileInfo(m_demo + QStringLiteral("/HalfLife/hlds.exe")).isExecutable());
    m_log = m_dir.filePath(QStringLiteral("starts.log"));
}

QProcess* tst_LauncherBinary::startLauncher() {
    auto launcher = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARNWICK_STANDIN_LOG"), m_log);
    launcher->setProcessEnvironment(environment);
    launcher->setWorkingDirectory(m_demo);
    launcher->start(QStringLiteral(TARNWICK_BIN_DIR "/src/tarnwick"), {});
    if (!launcher->waitForStarted(patience))
        return nullptr;
    m_launchers.push_back(std::move(launcher));
    return m_launchers.back().get();
}

void tst_LauncherBinary::cleanup() {
    for (const auto& launcher : m_launchers) {
        launcher->kill();
        launcher->waitForFinished(patience);
    }
    m_launchers.clear();
    try {
        for (const auto& record : tw::standin::readStartRecords(m_log.toStdString()))
            ::kill(pid_t(record.pid), SIGKILL);
    } catch (const std::runtime_error&) {
    }
}

void tst_LauncherBinary::secondLauncherOnOneFolderStartsNoSecondServer() {
    QProcess* first = startLauncher();
    QVERIFY(first);
    QTRY_COMPARE_WITH_TIMEOUT(windowsOf(first->processId(), mainWindow).size(), 1, patience);
    startWithMap(first->processId(), windowsOf(first->processId(), mainWindow).constFirst());
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);

    QProcess* second = startLauncher();
    QVERIFY(second);
    QTRY_COMPARE_WITH_TIMEOUT(windowsOf(second->processId(), mainWindow).size(), 1, patience);
    QVERIFY(windowsOf(second->processId(), messageBox).isEmpty());
    startWithMap(second->processId(), windowsOf(second->processId(), mainWindow).constFirst());
    if (QTest::currentTestFailed())
        return;

    // the second launcher tells why in a message box instead of starting a server (it never goes
    // to the tray, so its one "Tarnwick" window once the menu has closed is that message box)
    QTRY_COMPARE_WITH_TIMEOUT(windowsOf(second->processId(), messageBox).size(), 1, patience);
    QCOMPARE(startCount(m_log), 1);
    const auto records = tw::standin::readStartRecords(m_log.toStdString());
    QCOMPARE(::kill(pid_t(records.front().pid), 0), 0); // the first server still runs
}

QTEST_MAIN(tst_LauncherBinary)
#include "tst_LauncherBinary.moc"
