// "Always Up" under repeated crashes: the stand-in server is killed at random moments and the
// watchdog (short interval through the environment) starts exactly one new server per kill, never
// two at once, and after "Stop Server" nothing is left running. TARNWICK_SOAK_KILLS changes the
// number of kills (the soak script raises it).
#include "LauncherUnderTest.h"
#include "StandinChildren.h"
#include "StandinLog.h"
#include "StandinRecords.h"
#include "core/process/WindowLookup.h"
#include "gui/tray/TrayWiring.h"

#include <QAction>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <random>

using namespace tw;
using namespace tw::test;

namespace {

constexpr int patience = 60000; // only guards against a hanging test
const QString serverName = QStringLiteral("hlds.exe");

int killCount() {
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("TARNWICK_SOAK_KILLS", &ok);
    return ok && fromEnvironment > 0 ? fromEnvironment : 20;
}

// Counts the stand-ins running side by side, every few milliseconds, and keeps the largest count.
class ServerCounter : public QObject {
public:
    ServerCounter() {
        connect(&m_timer, &QTimer::timeout, this,
                [this] { most = std::max(most, runningChildrenNamed(serverName)); });
        m_timer.start(25);
    }
    int most = 0;

private:
    QTimer m_timer;
};

} // namespace

class tst_WatchdogSoak : public QObject {
    Q_OBJECT
private slots:
    void everyKillGivesExactlyOneRestart();
};

void tst_WatchdogSoak::everyKillGivesExactlyOneRestart() {
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("starts.log"));
    qputenv("TARNWICK_STANDIN_LOG", QFile::encodeName(log));
    Environment env;
    env.timings.tick = std::chrono::milliseconds(250);
    env.timings.launchWait =
        std::chrono::milliseconds(3000); // the shipped wait: a busy machine still shows the window in time
    // every kill here is a quick exit; the brake that slows such a loop down is tested on its own
    env.timings.brake.quickExit = std::chrono::milliseconds(0);
    LauncherUnderTest launcher(QStringLiteral("Half Life"), standinImage(STANDIN_HLDS), std::move(env));
    launcher.setCommandLine(QStringLiteral("27015"), QStringLiteral("12"), QStringLiteral("de_dust2"), {},
                            Qt::Unchecked);
    launcher.setStartChoices(Qt::Unchecked, Qt::Unchecked, Qt::Checked);
    launcher.form().show();
    Supervisor& supervisor = launcher.supervisor();
    Form1& form = launcher.form();
    // A start has ended once the launcher sent its window to the tray after recording the new
    // server's window. (The window's id alone does not tell: the X server often hands the new server
    // the id of the window that just vanished, while the launcher still waits for it.)
    int sentToTray = 0;
    QObject::connect(&partsOf(form).tray, &TrayWiring::sentToTray, [&sentToTray] { ++sentToTray; });
    int startsEnded = 0;
    const auto serverUp = [&](std::int64_t previous) {
        return sentToTray > startsEnded && supervisor.serverPid() != previous &&
               supervisor.serverWindow() != 0 &&
               supervisor.serverWindow() ==
                   WindowOfProcess(platform::topLevelWindows(), supervisor.serverPid());
    };

    ServerCounter counter;
    control<QAction>(launcher.form(), "mnuStart").trigger();
    QTRY_VERIFY_WITH_TIMEOUT(serverUp(0), patience);
    startsEnded = sentToTray;

    std::mt19937 random(20240502);
    std::uniform_int_distribution<int> pauseMs(0, 2 * 250);
    const int kills = killCount();
    for (int kill = 1; kill <= kills; ++kill) {
        QTest::qWait(pauseMs(random)); // the watchdog keeps ticking meanwhile
        const std::int64_t crashed = supervisor.serverPid();
        QCOMPARE(::kill(pid_t(crashed), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(serverUp(crashed), patience);
        startsEnded = sentToTray;
        QCOMPARE(startCount(log), kill + 1);
    }
    const auto records = standin::readStartRecords(log.toStdString());
    QCOMPARE(records.back().pid, supervisor.serverPid());
    QCOMPARE(counter.most, 1);

    control<QAction>(launcher.form(), "mnuStop").trigger();
    QVERIFY(!launcher.supervisor().keepsUp());
    QTRY_COMPARE_WITH_TIMEOUT(runningChildren().size(), std::size_t(0), patience);
    QCOMPARE(startCount(log), kills + 1); // no start after the stop
    // each ended server is collected once its exit event has been handled: no zombie is left
    for (const standin::StartRecord& record : records)
        QTRY_VERIFY2_WITH_TIMEOUT(!QFile::exists(QStringLiteral("/proc/%1").arg(record.pid)),
                                  qPrintable(QString::number(record.pid)), patience);
}

QTEST_MAIN(tst_WatchdogSoak)
#include "tst_WatchdogSoak.moc"
