// The "Start Server" command's choices and messages on a real main window. Programs are not run:
// the starts go to Environment::startProgram and ::startProcess, which record what they were asked to start.
#include "LauncherUnderTest.h"
#include "core/process/ElapsedTime.h"
#include "gui/common/UserPrompts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace tw;
using namespace tw::test;

namespace {

// The fixed clock time is where every launcher's clock starts, so start times and uptimes compare
// exactly.
const QString halfLifeName = QStringLiteral("Half Life");
// These bytes are written into every fake program file; those files are never run, because starts
// are only recorded.
const QByteArray serverImage("#!/bin/false\n");
const QDateTime clockTime = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56));

// A launcher whose starts are recorded; `startsSucceed` decides the answer. A server start that
// succeeds runs a real process (a long sleep) in its place, so the launcher watches a live process.
struct RecordedLauncher {
    // no tick runs during a test unless it asks for a shorter `tick`
    explicit RecordedLauncher(std::chrono::milliseconds interval = std::chrono::milliseconds(60000))
        : tick(interval) {}

    // The watchdog interval is copied into the Environment by environment().
    std::chrono::milliseconds tick;
    // Every start asked of startProgram or startProcess is kept here, in call order, including
    // refused ones.
    std::vector<StartRequest> starts;
    bool startsSucceed = true;
    QDateTime clock = clockTime;
    std::vector<std::int64_t> servers; // the processes standing in for started servers
    // launcher is declared last so that tick, clock and the other members are already set when its
    // initializer calls environment(). The lambdas there capture this, so a RecordedLauncher must
    // never be copied or moved.
    LauncherUnderTest launcher{halfLifeName, serverImage, environment()};

    // Ends every sleeper that stood in for a server, so none outlives the test.
    ~RecordedLauncher() {
        for (const std::int64_t pid : servers)
            platform::terminateProcess(pid);
    }

    // Converts the std::string values to Qt strings and appends one StartRequest of program,
    // arguments and directory.
    void recordStart(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir) {
        QStringList arguments;
        for (const std::string& arg : args)
            arguments << QString::fromStdString(arg);
        starts.push_back({QString::fromStdString(program), arguments, QString::fromStdString(dir)});
    }

    Environment environment() {
        Environment env;
        // A zero launch wait lets a start finish without a pause.
        env.timings.launchWait = std::chrono::milliseconds(0);
        env.timings.tick = tick;
        // The clock is read through this, so a test can move the time after the launcher exists,
        // as command3ShowsTheUptime does.
        env.now = [this] { return clock; };
        // On success this returns a fixed number with no process behind it; otherwise it returns
        // nullopt.
        env.startProgram = [this](const std::string& program, const std::vector<std::string>& args,
                                  const std::string& dir,
                                  platform::WindowShow) -> std::optional<std::int64_t> {
            recordStart(program, args, dir);
            return startsSucceed ? std::optional<std::int64_t>(4242) : std::nullopt;
        };
        // On success, a real sleeper is started and its handle returned, so the supervisor watches
        // a live pid. The pid is kept for the destructor. If the sleeper itself fails to start,
        // nullopt is returned, as for a refused start.
        env.startProcess =
            [this](const platform::StartRequest& request) -> std::optional<platform::StartedProcess> {
            recordStart(request.program, request.args, request.workingDir);
            if (!startsSucceed)
                return std::nullopt;
            platform::StartRequest sleeper;
#ifdef Q_OS_WIN
            sleeper.program = "ping"; // Windows has no sleep; one echo a second
            sleeper.args = {"-n", "60", "127.0.0.1"};
#else
            sleeper.program = "sleep";
            sleeper.args = {"60"};
#endif
            const auto started = platform::startProcess(sleeper);
            if (started)
                servers.push_back(started->pid);
            return started;
        };
        return env;
    }
    // the schedule tick (Timer2) and the keep-up watchdog (Timer3) run
    bool timer2() {
        return launcher.supervisor().schedules();
    }
    bool timer3() {
        return launcher.supervisor().keepsUp();
    }
    // Only file names are kept, e.g. ".../Half Life/hlds.exe" becomes "hlds.exe", so rows can
    // compare without the temporary root.
    QStringList startedPrograms() const {
        QStringList names;
        for (const StartRequest& start : starts)
            names << QFileInfo(start.program).fileName();
        return names;
    }
};

// This puts serverdoc.exe under root/Server Doc, points txtServerDoc at that folder, enables
// chkServerDoc, and fills port, players and map m1. It returns a unique_ptr so the object stays in
// place for the lambdas that captured it.
std::unique_ptr<RecordedLauncher>
launcherWithServerDoc(std::chrono::milliseconds tick = std::chrono::milliseconds(60000)) {
    auto recorded = std::make_unique<RecordedLauncher>(tick);
    const QString serverDocFolder = recorded->launcher.root() + QStringLiteral("/Server Doc");
    installProgram(serverDocFolder + QStringLiteral("/serverdoc.exe"), serverImage);
    control<QLineEdit>(recorded->launcher.form(), "txtServerDoc").setText(serverDocFolder);
    control<QCheckBox>(recorded->launcher.form(), "chkServerDoc").setEnabled(true);
    recorded->launcher.setCommandLine(QStringLiteral("27015"), QStringLiteral("10"), QStringLiteral("m1"),
                                      QStringLiteral(""), Qt::Unchecked);
    return recorded;
}

// Answers the first message only after the watchdog has ticked a few times, as a person reading
// it would; later ones at once.
class SlowPrompts final : public UserPrompts {
public:
    // Each call counts open messages, and deepest keeps the highest count. The first call blocks
    // in qWaitFor, which processes events until three watchdog ticks arrive, so a message opened
    // during those ticks would raise deepest above 1.
    void message(QWidget*, const QString&, const QString& text, QMessageBox::Icon) override {
        texts << text;
        deepest = std::max(deepest, ++open);
        if (texts.size() == 1) {
            QSignalSpy ticks(watchdog, &Supervisor::watchdogTicked);
            // qWaitFor returns false if its default timeout passes first, leaving
            // ticksWhileFirstOpen false.
            ticksWhileFirstOpen = QTest::qWaitFor([&ticks] { return ticks.count() >= 3; });
        }
        --open;
    }
    // Every other prompt declines: no folder, no, and -1 for a choice.
    QString chooseFolder(QWidget*, const QString&) override { return {}; }
    bool ask(QWidget*, const QString&, const QString&) override { return false; }
    int choose(QWidget*, const QString&, const QString&, const QStringList&) override { return -1; }

    // The test sets this before triggering the start, because the first message attaches its spy
    // to it.
    Supervisor* watchdog = nullptr;
    QStringList texts;
    int open = 0;
    int deepest = 0;
    bool ticksWhileFirstOpen = false;
};

} // namespace

// Lets Qt::CheckState serve as a data column for the three check boxes.
Q_DECLARE_METATYPE(Qt::CheckState)

class tst_StartCommand : public QObject {
    Q_OBJECT
private slots:
    void branches_data();
    void branches();
    void emptyMapStartsNothing_data();
    void emptyMapStartsNothing();
    void switchingOnAgainKeepsTheWatchdogsRhythm();
    void missingServerIsNamed_data();
    void missingServerIsNamed();
    void refusedStartIsReported();
    void watchdogRetriesWithoutStackingMessages();
    void command3ShowsTheUptime();
};

// Each row sets the ServerDoc, schedule and Always Up check states and expects which programs
// start and whether the schedule (timer2) and keep-up (timer3) run. A grayed schedule counts as
// checked; grayed ServerDoc or Always Up counts as unchecked.
void tst_StartCommand::branches_data() {
    QTest::addColumn<Qt::CheckState>("serverDoc");
    QTest::addColumn<Qt::CheckState>("schedule");
    QTest::addColumn<Qt::CheckState>("alwaysUp");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("timer2");
    QTest::addColumn<bool>("timer3");

    const auto U = Qt::Unchecked, C = Qt::Checked, G = Qt::PartiallyChecked;
    const QStringList direct{QStringLiteral("hlds.exe")}, serverDoc{QStringLiteral("serverdoc.exe")}, none;
    QTest::newRow("direct") << U << U << U << direct << false << false;
    // A checked ServerDoc starts only serverdoc.exe, and neither timer runs even though both are
    // checked.
    QTest::newRow("ServerDoc ignores the timers") << C << C << C << serverDoc << false << false;
    QTest::newRow("grayed ServerDoc is a direct start") << G << U << U << direct << false << false;
    QTest::newRow("schedule") << U << C << U << none << true << false;
    QTest::newRow("grayed schedule counts") << U << G << U << none << true << false;
    // With schedule and Always Up both checked, only the schedule runs, and nothing starts at
    // once.
    QTest::newRow("schedule wins over Always Up") << U << C << C << none << true << false;
    QTest::newRow("Always Up waits for the watchdog") << U << U << C << none << false << true;
    QTest::newRow("grayed Always Up is a direct start") << U << U << G << direct << false << false;
}

void tst_StartCommand::branches() {
    QFETCH(Qt::CheckState, serverDoc);
    QFETCH(Qt::CheckState, schedule);
    QFETCH(Qt::CheckState, alwaysUp);
    QFETCH(QStringList, started);
    QFETCH(bool, timer2);
    QFETCH(bool, timer3);

    auto recorded = launcherWithServerDoc();
    LauncherUnderTest& launcher = recorded->launcher;
    launcher.setStartChoices(serverDoc, schedule, alwaysUp);
    launcher.form().show();
    control<QAction>(launcher.form(), "mnuStart").trigger();

    // The caption reads Running in every row, including those that start nothing yet.
    QCOMPARE(launcher.form().windowTitle(), QStringLiteral("Tarnwick: Running"));
    QCOMPARE(recorded->startedPrograms(), started);
    QCOMPARE(recorded->timer2(), timer2);
    QCOMPARE(recorded->timer3(), timer3);
    // Only a direct start has a server pid, the first sleeper's, and a start time equal to the
    // fixed clock time. Other rows expect pid 0 and a null time.
    const bool directStart = started == QStringList{QStringLiteral("hlds.exe")};
    QCOMPARE(launcher.supervisor().serverPid(), directStart ? recorded->servers.at(0) : 0);
    QCOMPARE(launcher.supervisor().serverStartTime(), directStart ? clockTime : QDateTime());
    // Minimising follows the launch wait, so it is polled rather than checked at once.
    if (directStart) // once the launch wait is over
        QTRY_VERIFY(launcher.wasMinimised());
    else
        QVERIFY(!launcher.wasMinimised());
    QVERIFY(launcher.prompts.messages.empty());
}

// Reuses branches_data's columns; this test fetches only the three check states, and the other
// columns go unused.
void tst_StartCommand::emptyMapStartsNothing_data() {
    branches_data();
}

void tst_StartCommand::emptyMapStartsNothing() {
    QFETCH(Qt::CheckState, serverDoc);
    QFETCH(Qt::CheckState, schedule);
    QFETCH(Qt::CheckState, alwaysUp);

    auto recorded = launcherWithServerDoc();
    LauncherUnderTest& launcher = recorded->launcher;
    launcher.setStartChoices(serverDoc, schedule, alwaysUp);
    // The map is emptied and the last tab selected, so the test can see the refused start return
    // to the first tab and focus the map box.
    control<QComboBox>(launcher.form(), "cmbMap").setEditText(QString());
    control<QTabWidget>(launcher.form(), "SSTab1")
        .setCurrentIndex(control<QTabWidget>(launcher.form(), "SSTab1").count() - 1);
    const QString caption = launcher.form().windowTitle();
    launcher.form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&launcher.form()));
    // The window is hidden only after it was exposed, and the refused start must show it again.
    launcher.form().hide(); // as when minimised into the notification area

    control<QAction>(launcher.form(), "mnuStart").trigger();

    // In every row, including the ServerDoc row, the only result is one warning: no start, no
    // timer, and the caption unchanged.
    QCOMPARE(launcher.prompts.messages.size(), std::size_t(1));
    QCOMPARE(launcher.prompts.messages[0].text, QStringLiteral("Please select starting map"));
    QCOMPARE(launcher.prompts.messages[0].title, QStringLiteral("Tarnwick"));
    QCOMPARE(launcher.prompts.messages[0].icon, QMessageBox::Warning);
    QVERIFY(recorded->starts.empty());
    QVERIFY(!recorded->timer2());
    QVERIFY(!recorded->timer3());
    QCOMPARE(launcher.form().windowTitle(), caption);
    QVERIFY(launcher.form().isVisible());
    QCOMPARE(control<QTabWidget>(launcher.form(), "SSTab1").currentIndex(), 0);
    QCOMPARE(launcher.form().focusWidget(), &control<QComboBox>(launcher.form(), "cmbMap"));
}

// Always Up alone with a 300 ms tick, and "Start Server" triggered every 100 ms. Two ticks can
// arrive only if a repeated start leaves the running watchdog's timer alone.
void tst_StartCommand::switchingOnAgainKeepsTheWatchdogsRhythm() {
    constexpr std::chrono::milliseconds tick(300);
    auto recorded = launcherWithServerDoc(tick);
    recorded->launcher.setStartChoices(Qt::Unchecked, Qt::Unchecked, Qt::Checked);
    QAction& start = control<QAction>(recorded->launcher.form(), "mnuStart");
    start.trigger();
    QSignalSpy ticks(&recorded->launcher.supervisor(), &Supervisor::watchdogTicked);

    // "Start Server" again three times an interval: a watchdog started afresh each time would never tick
    QTimer again;
    // 300 ms / 3 = 100 ms between triggers.
    again.setInterval(tick / 3);
    QObject::connect(&again, &QTimer::timeout, &start, &QAction::trigger);
    again.start();

    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, 30000);
    again.stop();
    QVERIFY(recorded->timer3());
    QVERIFY(recorded->launcher.prompts.messages.empty());
}

// One row removes the whole Half-Life folder; the other removes only the server program.
void tst_StartCommand::missingServerIsNamed_data() {
    QTest::addColumn<bool>("removeFolder");
    QTest::newRow("Half-Life folder missing") << true;
    QTest::newRow("hlds.exe missing") << false;
}

void tst_StartCommand::missingServerIsNamed() {
    QFETCH(bool, removeFolder);
    auto recorded = launcherWithServerDoc();
    LauncherUnderTest& launcher = recorded->launcher;
    const QString missing = removeFolder ? launcher.halfLife() : launcher.serverProgram();
    // Removing the folder can fail on a Windows host; that case is skipped with the message named
    // by wineKeepsWatchedFolders.
    const bool removed = removeFolder ? test::removeFolder(missing) : QFile::remove(missing);
    if (!removed && removeFolder && test::onWindows())
        QSKIP(test::wineKeepsWatchedFolders);
    QVERIFY(removed);
    launcher.form().show();

    // launch() is called on the supervisor directly, not through the menu.
    launcher.supervisor().launch();

    QVERIFY(recorded->starts.empty());
    QCOMPARE(launcher.prompts.messages.size(), std::size_t(1));
    // The message must contain the missing path written with native separators.
    QVERIFY2(launcher.prompts.messages[0].text.contains(QDir::toNativeSeparators(missing)),
             qPrintable(launcher.prompts.messages[0].text));
    QCOMPARE(launcher.supervisor().serverPid(), 0);
    // No server pid is kept, yet the start time is set to the clock time.
    QCOMPARE(launcher.supervisor().serverStartTime(), clockTime);
    QVERIFY(!launcher.wasMinimised());
}

void tst_StartCommand::refusedStartIsReported() {
    auto recorded = launcherWithServerDoc();
    LauncherUnderTest& launcher = recorded->launcher;
    // A refused start is still recorded for hlds.exe; what is checked is the single error text and
    // the pid and window left at 0.
    recorded->startsSucceed = false;
    launcher.form().show();

    launcher.supervisor().launch();

    QCOMPARE(recorded->startedPrograms(), QStringList{QStringLiteral("hlds.exe")});
    QCOMPARE(launcher.prompts.texts(), QStringList{QStringLiteral("Error Starting Dedicated Server")});
    QCOMPARE(launcher.supervisor().serverPid(), 0);
    QCOMPARE(launcher.supervisor().serverWindow(), std::uintptr_t(0));
    QVERIFY(!launcher.wasMinimised());
}

void tst_StartCommand::watchdogRetriesWithoutStackingMessages() {
    // Form1 is built by hand with a 20 ms tick and SlowPrompts, so watchdog ticks come while the
    // first message is open.
    DemoCopy demo; // its Half-Life folder has no hlds.exe
    SlowPrompts prompts;
    Environment env;
    env.launcherFolder = demo.root();
    env.prompts = &prompts;
    env.timings.tick = std::chrono::milliseconds(20);
    Form1 form(env);
    form.Form_Load();
    // Clearing after Form_Load leaves only the messages caused by the start.
    prompts.texts.clear();
    prompts.watchdog = &partsOf(form).supervisor;
    control<QComboBox>(form, "cmbMap").setEditText(QStringLiteral("m1"));
    // Arming the schedule makes the watchdog tick while the direct start's message is shown.
    partsOf(form).supervisor.applySchedule(true); // the watchdog armed earlier by the schedule

    control<QAction>(form, "mnuStart")
        .trigger(); // a direct start, told to the operator while the watchdog ticks

    // After a second message arrives, suspend() stops the retries. The test then checks that ticks
    // came during the first message, that no message opened while another was open (deepest 1),
    // and that the first message named the missing hlds.exe.
    QTRY_VERIFY(prompts.texts.size() >= 2); // tried again after the message was answered
    partsOf(form).supervisor.suspend();
    QVERIFY(prompts.ticksWhileFirstOpen);
    QCOMPARE(prompts.deepest, 1);
    QVERIFY2(prompts.texts.constFirst().contains(
                 QDir::toNativeSeparators(demo.halfLife() + QStringLiteral("/hlds.exe"))),
             qPrintable(prompts.texts.constFirst()));
}

void tst_StartCommand::command3ShowsTheUptime() {
    auto recorded = launcherWithServerDoc();
    LauncherUnderTest& launcher = recorded->launcher;
    control<QAction>(launcher.form(), "mnuStart").trigger();
    QCOMPARE(launcher.supervisor().serverStartTime(), clockTime);
    // 3600 + 2 * 60 + 3 = 3723 s after the start, which is 0 days, 1 hour, 2 minutes and 3
    // seconds.
    recorded->clock = clockTime.addSecs(3600 + 2 * 60 + 3);

    // Command3 shows exactly one message, the same text as uptimeText for the start and current
    // clock, and as the supervisor's own uptimeText().
    control<QPushButton>(launcher.form(), "Command3").click();

    QCOMPARE(launcher.prompts.texts(), QStringList{uptimeText(clockTime, recorded->clock)});
    QCOMPARE(launcher.prompts.texts().constFirst(),
             QStringLiteral("0 Days, 1 Hours, 2 Minutes, and 3 Seconds"));
    QCOMPARE(launcher.supervisor().uptimeText(), launcher.prompts.texts().constFirst());
}

// QTEST_MAIN builds a full application, since these tests use a real main window.
QTEST_MAIN(tst_StartCommand)
#include "tst_StartCommand.moc"
