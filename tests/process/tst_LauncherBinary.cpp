// The built tarnwick program, seen from outside: two launchers on one demo copy under the test
// display's window manager, each told "Start Server" through its Server menu with the pointer and
// keyboard (xdotool). The second start is refused, so the folder runs one stand-in server.
#include "StandinLog.h"
#include "StandinRecords.h"
#include "TestSupport.h"

#include <QProcess>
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

// The visible top-level windows of process `pid`.
QStringList windowsOf(qint64 pid) {
    const QString found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(pid), QStringLiteral("--name"), QStringLiteral("Tarnwick")});
    return found.isEmpty() ? QStringList{} : found.split(QLatin1Char('\n'));
}

// Types a starting map into the Map box (the demo has none chosen), opens the Server menu (the
// second title of the menu bar) with the pointer and picks its second item, "Start Server", with
// the keyboard. The places are those of the window's fixed layout.
void chooseStartServer(const QString& window) {
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("353"),
             QStringLiteral("148"), QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
             QStringLiteral("de_dust2")});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("62"),
             QStringLiteral("12"), QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(300);
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("Down"),
             QStringLiteral("Down"), QStringLiteral("Return")});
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
    QTRY_COMPARE_WITH_TIMEOUT(windowsOf(first->processId()).size(), 1, patience);
    chooseStartServer(windowsOf(first->processId()).constFirst());
    QTRY_COMPARE_WITH_TIMEOUT(startCount(m_log), 1, patience);

    QProcess* second = startLauncher();
    QVERIFY(second);
    QTRY_COMPARE_WITH_TIMEOUT(windowsOf(second->processId()).size(), 1, patience);
    chooseStartServer(windowsOf(second->processId()).constFirst());

    // the second launcher tells why in a message box instead of starting a server
    QTRY_COMPARE_WITH_TIMEOUT(windowsOf(second->processId()).size(), 2, patience);
    QCOMPARE(startCount(m_log), 1);
    const auto records = tw::standin::readStartRecords(m_log.toStdString());
    QCOMPARE(::kill(pid_t(records.front().pid), 0), 0); // the first server still runs
}

QTEST_MAIN(tst_LauncherBinary)
#include "tst_LauncherBinary.moc"
