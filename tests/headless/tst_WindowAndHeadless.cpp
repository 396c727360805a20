// One supervisor per Half-Life folder, whichever program it is: a window opened on a folder that
// tarnwickd looks after shows tarnwickd's state and sends it Start and Stop; the command line reaches a
// window that looks after its folder as it reaches tarnwickd.
#include "HeadlessWorld.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <csignal>

using namespace tw;
using namespace tw::test;

class tst_WindowAndHeadless : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void windowFollowsTheHeadlessSupervisor();
    void commandLineReachesAWindow();
};

// Unsetting these after each test keeps one test's variables out of the next.
void tst_WindowAndHeadless::cleanup() {
    for (const char* name : {"TARNWICK_RUNTIME_DIR", "TARNWICK_STANDIN_LOG", "TARNWICK_STANDIN_SIGNAL_LOG"})
        qunsetenv(name);
}

void tst_WindowAndHeadless::windowFollowsTheHeadlessSupervisor() {
    HeadlessWorld world;
    world.useInThisProcess();
    world.writeOptions("[Server]\nMap=de_dust\nPort=" + world.port().toUtf8() + "\nAlwaysUp=1\n");
    Headless headless(world, {QStringLiteral("--folder"), world.launcherFolder()}, QDir::rootPath());
    // Waiting for "Tarnwick: Idle" makes sure tarnwickd holds the folder before the window opens
    // on it.
    QTRY_VERIFY_WITH_TIMEOUT(headless.lines().contains(QStringLiteral("Tarnwick: Idle")), patience);

    RecordingPrompts prompts;
    std::unique_ptr<Form1> form = makeForm(world.launcherFolder(), prompts);
    form->Form_Load();
    // The window does not supervise, and the holder it reports names tarnwickd and its pid.
    QVERIFY(!partsOf(*form).supervision.supervises());
    QVERIFY(partsOf(*form).supervision.holder().contains(
        QStringLiteral("tarnwickd (pid %1)").arg(headless.pid())));
    // the window still edits the files, and the holder starts what the settings say
    control<QLineEdit>(*form, "txtPlayers").setText(QStringLiteral("12"));
    // SIGHUP makes tarnwickd read the settings again; waiting for its line before Start makes sure
    // the player count of 12 is used.
    QVERIFY(headless.signal(SIGHUP));
    QTRY_VERIFY_WITH_TIMEOUT(headless.lines().contains(QStringLiteral("Settings read again")), patience);

    control<QAction>(*form, "mnuStart").trigger();
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 1, patience);
    const standin::StartRecord start = world.starts().front();
    QVERIFY(std::find(start.argv.begin(), start.argv.end(), "12") != start.argv.end());
    QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Tarnwick: Running"), patience);
    QCOMPARE(world.runningServers().size(), 1);

    control<QAction>(*form, "mnuStop").trigger();
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers(), QList<qint64>{}, patience);
    QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Tarnwick: Idle"), patience);
    // The single start was tarnwickd's, made at the window's request.
    QCOMPARE(world.startCount(), 1); // the window started nothing of its own
    QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(u'|')));

    // SIGTERM ends tarnwickd, which is expected to exit with code 0.
    QVERIFY(headless.signal(SIGTERM));
    QTRY_VERIFY_WITH_TIMEOUT(headless.ended(), patience);
    QCOMPARE(headless.exitCode(), 0);
}

void tst_WindowAndHeadless::commandLineReachesAWindow() {
    HeadlessWorld world;
    world.useInThisProcess();
    RecordingPrompts prompts;
    std::unique_ptr<Form1> form = makeForm(world.launcherFolder(), prompts);
    form->Form_Load();
    // No tarnwickd runs here, so the window itself supervises the folder.
    QVERIFY(partsOf(*form).supervision.supervises());
    control<QLineEdit>(*form, "txtPort").setText(world.port());
    control<QComboBox>(*form, "cmbMap").setEditText(QStringLiteral("de_dust"));
    control<QCheckBox>(*form, "ChkAlwaysUp").setCheckState(Qt::Unchecked);

    // the command line blocks on its own: the window answers from this test's event loop meanwhile
    const auto run = [&](const QStringList& arguments) -> std::pair<int, QString> {
        QProcess command;
        command.setProcessEnvironment(world.environment());
        command.setWorkingDirectory(world.launcherFolder());
        command.start(QStringLiteral(TARNWICK_PROGRAM), arguments);
        if (!QTest::qWaitFor([&] { return command.state() == QProcess::NotRunning; }, patience))
            return {-1, QStringLiteral("the command line did not end")};
        return {command.exitCode(), QString::fromUtf8(command.readAllStandardOutput())};
    };
    // With nothing running, status is expected to exit with 3; after a start it gives 0.
    QCOMPARE(run({QStringLiteral("status")}).first, 3);
    QCOMPARE(run({QStringLiteral("start")}).first, 0);
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 1, patience);
    const auto [code, out] = run({QStringLiteral("status")});
    QCOMPARE(code, 0);
    // The supervisor line names this test process, since the window lives in it.
    QVERIFY2(
        out.contains(QStringLiteral("Supervisor: tarnwick (pid %1)").arg(QCoreApplication::applicationPid())),
        qPrintable(out));
    QCOMPARE(run({QStringLiteral("stop")}).first, 0);
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers(), QList<qint64>{}, patience);
    QCOMPARE(form->windowTitle(), QStringLiteral("Tarnwick: Idle"));
}

QTEST_MAIN(tst_WindowAndHeadless)
#include "tst_WindowAndHeadless.moc"
