// A real Windows server on Linux: the launcher starts the Win32 stand-in (built by
// scripts/test-windows into build/windows) through Wine, finds its window by the started pid, the
// watchdog restarts it after a kill, and the stop command ends it by image name while Wine's own
// server keeps running; a first start in a fresh Wine prefix, whose window comes late, gives one
// server. Skipped when Wine or the Win32 stand-in is missing.
#include "LauncherUnderTest.h"
#include "StandinLog.h"
#include "core/process/WindowLookup.h"

#include <QAction>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tw;
using namespace tw::test;

namespace {

constexpr int patience = 60000; // only guards against a hanging test; Wine starts slowly
const QString win32Standin = QStringLiteral(TARNWICK_DEMO_DIR "/../build/windows/bin/hlds.exe");

std::vector<std::string> imagesOf(std::int64_t pid) {
    std::vector<std::string> images;
    for (const auto& process : platform::runningProcesses())
        if (process.pid == pid)
            images.push_back(process.imageName);
    return images;
}

// The processes a stop must end.
std::vector<std::string> serverImages() {
    std::vector<std::string> images;
    for (const auto& process : platform::runningProcesses())
        if (platform::imageNameEndsWith(process.imageName, "hlds.exe"))
            images.push_back(process.imageName);
    return images;
}

// Wine's server, kept running for the whole test program (its services come and go by themselves).
std::vector<std::int64_t> wineServers() {
    std::vector<std::int64_t> pids;
    for (const auto& process : platform::runningProcesses())
        if (QString::fromStdString(process.imageName).startsWith(QStringLiteral("wineserver")))
            pids.push_back(process.pid);
    return pids;
}

// Start records. Under Wine a program sees a Windows process id of Wine's own numbering, not the
// Linux pid the launcher knows, so records are told apart by their order: the latest start is the
// one the launcher recorded.
std::vector<standin::StartRecord> starts(const QString& log) {
    return standin::readStartRecords(log.toStdString());
}

// "Z:" and backslashes: how Wine shows a Linux folder to a Windows program.
QString asWineSees(const QString& linuxPath) {
    return QStringLiteral("Z:") + QString(linuxPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

class tst_WineServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startWatchAndStopThroughWine();
    void freshPrefixGivesOneServer();

private:
    QTemporaryDir m_prefix;
    QTemporaryDir m_logDir;
    bool m_wineStarted = false;
};

void tst_WineServer::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
        QSKIP("wine is not installed");
    if (!QFileInfo::exists(win32Standin))
        QSKIP("the Win32 stand-in is not built (scripts/test-windows builds it)");
    // A private Wine prefix, made once for this test program; its server is kept until the end.
    qputenv("WINEPREFIX", QFile::encodeName(m_prefix.path()));
    qputenv("WINEDEBUG", "-all");
    qputenv("WINEDLLOVERRIDES", "mscoree,mshtml=");
    QCOMPARE(QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-p")}), 0);
    m_wineStarted = true;
    QProcess boot;
    boot.start(QStringLiteral("wineboot"), {QStringLiteral("-i")});
    QVERIFY(boot.waitForFinished(180000));
}

void tst_WineServer::cleanupTestCase() {
    if (m_wineStarted)
        QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-k")});
}

void tst_WineServer::startWatchAndStopThroughWine() {
    const QString log = m_logDir.filePath(QStringLiteral("starts.log"));
    qputenv("TARNWICK_STANDIN_LOG", QFile::encodeName(log));
    Environment env;
    env.timings.tick = std::chrono::milliseconds(500);
    env.timings.launchWait = std::chrono::milliseconds(5000);
    LauncherUnderTest launcher(QStringLiteral("Half Life (wine)"), readFile(win32Standin), std::move(env));
    launcher.setCommandLine(QStringLiteral("27015"), QStringLiteral("12"), QStringLiteral("de dust2"), {},
                            Qt::Checked);
    launcher.setStartChoices(Qt::Unchecked, Qt::Unchecked, Qt::Checked);
    launcher.form().show();
    // The recorded server is up when the recorded window is its own. (A server whose window came
    // late has been started again by the watchdog, so servers are told apart by their process.)
    const auto serverUp = [&](std::int64_t notThisOne) {
        Supervisor& supervisor = launcher.supervisor();
        return supervisor.serverPid() != notThisOne && supervisor.serverWindow() != 0 &&
               supervisor.serverWindow() ==
                   WindowOfProcess(platform::topLevelWindows(), supervisor.serverPid());
    };

    control<QAction>(launcher.form(), "mnuStart").trigger();
    QTRY_VERIFY_WITH_TIMEOUT(serverUp(0), patience);
    const std::int64_t firstServer = launcher.supervisor().serverPid();

    // The Windows program got the launcher's arguments in the Half-Life folder, and Wine kept the
    // started pid: the process is listed as hlds.exe and owns the window found by title.
    const auto firstStarts = starts(log);
    QVERIFY(!firstStarts.empty());
    const standin::StartRecord& start = firstStarts.back();
    const std::vector<std::string> expected{"-game", "cstrike", "-port",    "27015",   "+maxplayers",
                                            "12",    "+map",    "de dust2", "+sv_lan", "1"};
    QCOMPARE(std::vector<std::string>(start.argv.begin() + 1, start.argv.end()), expected);
    QVERIFY(QString::fromStdString(start.argv[0]).endsWith(QStringLiteral("hlds.exe")));
    QCOMPARE(QString::fromStdString(start.workingDir), asWineSees(launcher.halfLife()));
    QCOMPARE(imagesOf(firstServer), std::vector<std::string>{"hlds.exe"});
    QCOMPARE(FindWindowByTitle(serverWindowSearchText()), launcher.supervisor().serverWindow());

    // A kill: the watchdog starts a new server through Wine.
    QVERIFY(platform::terminateProcess(firstServer));
    QTRY_VERIFY_WITH_TIMEOUT(serverUp(firstServer), patience);
    QCOMPARE_GT(starts(log).size(), firstStarts.size());

    // Stop by image name: every server ends, Wine's server does not.
    const std::vector<std::int64_t> servers = wineServers();
    QVERIFY(!servers.empty());
    control<QAction>(launcher.form(), "mnuStop").trigger();
    QTRY_VERIFY_WITH_TIMEOUT(serverImages().empty(), patience);
    for (const std::int64_t wineServer : servers)
        QVERIFY2(!imagesOf(wineServer).empty(), qPrintable(QString::number(wineServer)));
    QVERIFY(!launcher.supervisor().keepsUp());
}

void tst_WineServer::freshPrefixGivesOneServer() {
    // Wine makes the prefix on the first start, so the window comes long after the launch wait.
    QTemporaryDir freshPrefix;
    const QByteArray bootedPrefix = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", QFile::encodeName(freshPrefix.path()));
    const auto restore = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-k")});
        qputenv("WINEPREFIX", bootedPrefix);
    });
    const QString log = m_logDir.filePath(QStringLiteral("fresh-prefix.log"));
    qputenv("TARNWICK_STANDIN_LOG", QFile::encodeName(log));
    Environment env;
    env.timings.tick = std::chrono::milliseconds(500);
    env.timings.launchWait = std::chrono::milliseconds(3000); // the shipped wait
    LauncherUnderTest launcher(QStringLiteral("Half Life (fresh wine)"), readFile(win32Standin),
                               std::move(env));
    launcher.setCommandLine(QStringLiteral("27016"), QStringLiteral("12"), QStringLiteral("de_dust2"), {},
                            Qt::Unchecked);
    launcher.setStartChoices(Qt::Unchecked, Qt::Unchecked, Qt::Checked);
    launcher.form().show();
    const auto serverImagesOfThisFolder = [&] {
        int count = 0;
        const QString folder = QFileInfo(launcher.halfLife()).canonicalFilePath();
        for (const auto& process : platform::runningProcesses())
            if (platform::imageNameEndsWith(process.imageName, "hlds.exe") &&
                QFileInfo(QString::fromStdString(platform::processProgramPath(process.pid)))
                        .canonicalPath() == folder)
                ++count;
        return count;
    };

    control<QAction>(launcher.form(), "mnuStart").trigger();
    constexpr int prefixPatience = 300000; // Wine makes a whole prefix first
    QTRY_VERIFY_WITH_TIMEOUT(launcher.supervisor().serverWindow() != 0, prefixPatience);
    const std::int64_t server = launcher.supervisor().serverPid();
    QCOMPARE(launcher.supervisor().serverWindow(), WindowOfProcess(platform::topLevelWindows(), server));
    QSignalSpy ticks(&launcher.supervisor(), &Supervisor::watchdogTicked);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 6, patience);
    QCOMPARE(starts(log).size(), std::size_t(1));
    QCOMPARE(serverImagesOfThisFolder(), 1);
    QCOMPARE(launcher.supervisor().serverPid(), server);

    control<QAction>(launcher.form(), "mnuStop").trigger();
    QTRY_COMPARE_WITH_TIMEOUT(serverImagesOfThisFolder(), 0, patience);
}

QTEST_MAIN(tst_WineServer)
#include "tst_WineServer.moc"
