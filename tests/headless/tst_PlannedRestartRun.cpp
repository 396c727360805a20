// A planned restart of the console stand-in on an injected clock: the warnings reach the server's
// command log at their times and the server is started again; with "Only when the server is empty"
// it waits while players are on and restarts once they are gone.
#include "HeadlessWorld.h"
#include "core/settings/Settings.h"
#include "core/supervision/PlannedRestart.h"
#include "core/supervision/ServerTalk.h"
#include "core/supervision/Supervision.h"

#include <QFile>
#include <QTest>

using namespace tw;
using namespace tw::test;
using namespace std::chrono_literals;

class tst_PlannedRestartRun : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void warnsThenRestarts();
    void waitsForAnEmptyServer();
};

namespace {

// Members are built in declaration order, so `world` must come before `settings`, which reads its
// launcher folder, and `clock` before `supervision`, whose clock reads it.
struct PlannedWorld {
    explicit PlannedWorld(bool onlyWhenEmpty, const char* players)
        : settings(world.launcherFolder()) {
        world.useInThisProcess();
        // Both variables are set before the Supervision is built and started, so they are in place
        // when the server is launched.
        qputenv("TARNWICK_STANDIN_COMMAND_LOG", QFile::encodeName(commandLogPath()));
        qputenv("TARNWICK_STANDIN_PLAYERS", players);
        // The restart is at 04:00 and the clock starts at 03:40, so the first warning, ten minutes
        // ahead, is still to come; the 60-minute empty wait covers the whole second test.
        world.writeOptions("[Server]\nMap=de_dust\nPort=" + world.port().toUtf8() +
                           "\nAlwaysUp=1\n[PlannedRestart]\nEnable=true\nAt=04:00\nOnlyWhenEmpty=" +
                           (onlyWhenEmpty ? "true" : "false") + "\nEmptyWaitMinutes=60\n");
        settings.load();
        SupervisionSetup setup;
        // Short timings keep each test to seconds; one tick is 100 ms.
        setup.timings.tick = 100ms;
        setup.timings.launchWait = 100ms;
        setup.timings.stopGrace = 2s;
        // The lambda returns `clock` on each call, so a later moveTo is seen, and it keeps `this`,
        // so the object must stay where it was built.
        setup.now = [this] { return clock; };
        setup.serverLogFolder = world.dataFolder() + QStringLiteral("/server-logs");
        supervision = std::make_unique<Supervision>(settings, setup);
    }
    // The destructor body runs before any member is destroyed, so the server is asked to end and
    // given 300 ms while `world` still exists.
    ~PlannedWorld() {
        supervision->stop();
        QTest::qWait(300);
    }
    QString commandLogPath() const { return world.dataFolder() + QStringLiteral("/commands.log"); }
    QStringList said() const {
        QFile log(commandLogPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll())
            .split(u'\n', Qt::SkipEmptyParts)
            .filter(QStringLiteral(" say "));
    }
    // The clock moves to `time` today, and the planned restart looks at it.
    void moveTo(const char* time) {
        clock = QDateTime(QDate(2026, 12, 13),
                          QTime::fromString(QString::fromLatin1(time), QStringLiteral("HH:mm:ss")));
        // Calling tick directly makes the planned restart decide now, without waiting for its own
        // timer.
        supervision->plannedRestart().tick();
    }

    HeadlessWorld world;
    QDateTime clock{QDate(2026, 12, 13), QTime(3, 40)};
    Settings settings;
    std::unique_ptr<Supervision> supervision;
};

} // namespace

void tst_PlannedRestartRun::cleanup() {
    for (const char* name : {"TARNWICK_RUNTIME_DIR", "TARNWICK_STANDIN_LOG", "TARNWICK_STANDIN_SIGNAL_LOG",
                             "TARNWICK_STANDIN_COMMAND_LOG", "TARNWICK_STANDIN_PLAYERS"})
        qunsetenv(name);
}

void tst_PlannedRestartRun::warnsThenRestarts() {
    PlannedWorld planned(false, "2");
    // start() is expected to give a false value when the start goes ahead.
    QVERIFY(!planned.supervision->start());
    QTRY_COMPARE_WITH_TIMEOUT(planned.world.startCount(), 1, patience);
    // Waits until commands can reach the server, so the warnings have a way to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(planned.supervision->talk().runs(), patience);

    planned.moveTo("03:45:00"); // planned for 04:00
    // Each row without a warning falls one second before a warning time, showing that no warning
    // comes early.
    const struct {
        const char* time;
        const char* warning; // nullptr: nothing new is said
    } steps[] = {{"03:49:59", nullptr},
                 {"03:50:00", "say The server restarts in 10 min."},
                 {"03:54:59", nullptr},
                 {"03:55:00", "say The server restarts in 5 min."},
                 {"03:59:00", "say The server restarts in 1 min."},
                 {"03:59:50", "say The server restarts in 10 s."}};
    int count = 0;
    for (const auto& step : steps) {
        planned.moveTo(step.time);
        if (step.warning) {
            ++count;
            // `count` is the expected total; after 03:55:00, for example, it is 2.
            QTRY_COMPARE_WITH_TIMEOUT(planned.said().size(), count, patience);
            QVERIFY2(planned.said().last().endsWith(QString::fromLatin1(step.warning)),
                     qPrintable(planned.said().last()));
        } else {
            // 300 ms is three 100 ms ticks, enough for an unwanted line to appear.
            QTest::qWait(300);
            QCOMPARE(planned.said().size(), count);
        }
    }
    QCOMPARE(planned.supervision->stateText(), QStringLiteral("Tarnwick: Planned restart in 10 s"));
    QCOMPARE(planned.world.startCount(), 1);
    // Two players are on, but OnlyWhenEmpty is false, so the restart goes ahead anyway.
    planned.moveTo("04:00:00");
    QTRY_COMPARE_WITH_TIMEOUT(planned.world.startCount(), 2, patience);
    QCOMPARE(planned.world.politeEnds().size(), 1); // asked to end, as Stop Server does
    QTRY_COMPARE_WITH_TIMEOUT(planned.supervision->stateText(), QStringLiteral("Tarnwick: Running"),
                              patience);
    QCOMPARE(planned.supervision->supervisor().quickExits(), 0); // no crash
}

void tst_PlannedRestartRun::waitsForAnEmptyServer() {
    PlannedWorld planned(true, "2");
    QVERIFY(!planned.supervision->start());
    QTRY_COMPARE_WITH_TIMEOUT(planned.world.startCount(), 1, patience);
    QTRY_VERIFY_WITH_TIMEOUT(planned.supervision->talk().runs(), patience);

    planned.moveTo("03:59:00"); // planned for 04:00
    planned.moveTo("04:00:00");
    // The player count is waited for, so the ticks that follow see the two players.
    QTRY_COMPARE_WITH_TIMEOUT(planned.supervision->talk().players().size(), 2, patience);
    // 04:10 is within the 60-minute wait, so the restart is held.
    planned.moveTo("04:10:00");
    QTest::qWait(500);
    QCOMPARE(planned.world.startCount(), 1); // players on: it waits, without a word to them
    QVERIFY(planned.said().isEmpty());

    // the players leave (kicked one after the other, as an operator would)
    planned.supervision->talk().kick(QStringLiteral("Player 1"));
    QTRY_COMPARE_WITH_TIMEOUT(planned.supervision->talk().players().size(), 1, patience);
    planned.supervision->talk().kick(QStringLiteral("Player 2"));
    QTRY_VERIFY_WITH_TIMEOUT(planned.supervision->talk().players().isEmpty(), patience);
    // At 04:11 the server is empty and still within the wait, so the restart comes now, again with
    // no warnings.
    planned.moveTo("04:11:00");
    QTRY_COMPARE_WITH_TIMEOUT(planned.world.startCount(), 2, patience);
    QVERIFY(planned.said().isEmpty());
}

// The GUI-less main suits this test, which opens no window.
QTEST_GUILESS_MAIN(tst_PlannedRestartRun)
#include "tst_PlannedRestartRun.moc"
