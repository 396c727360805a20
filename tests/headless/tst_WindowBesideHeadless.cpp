// A window opened on a folder that tarnwickd looks after talks to the server through tarnwickd: a
// command typed on the Server Console's command line reaches the server (its own command log) and
// the reply shows below its echo; the Players window lists the players and rules tarnwickd heard and
// kicks through it; Stop goes to tarnwickd, and the lists empty with its server gone. A tarnwickd
// that stops answering holds nothing up: the window keeps handling events while the command waits,
// and the console tells that no answer came.
#include "HeadlessWorld.h"
#include "LauncherUnderTest.h"
#include "StandinRecords.h"
#include "gui/console/ServerConsole.h"
#include "gui/players/PlayersWindow.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>

using namespace tw;
using namespace tw::test;

namespace {

const QByteArray password("beside-rcon-pw");

QString consoleText(Form1& form) {
    return consoleLines(form).join(u'\n');
}

// The world's server as `program` with an rcon password, tarnwickd's options and the stand-ins'.
QStringList setUpServer(const HeadlessWorld& world, const QString& program, const QString& commandLog) {
    if (program == QLatin1String("hlds.exe"))
        world.useHldsExe(STANDIN_HLDS);
    world.setRconPassword(password);
    world.writeOptions("[Server]\nMap=de_dust\nPort=" + world.port().toUtf8() + "\nAlwaysUp=0\n");
    return {QStringLiteral("TARNWICK_STANDIN_PLAYERS=3"), QStringLiteral("TARNWICK_STANDIN_NO_WINDOW=1"),
            QStringLiteral("TARNWICK_STANDIN_RCON_PASSWORD=") + QString::fromUtf8(password),
            QStringLiteral("TARNWICK_STANDIN_COMMAND_LOG=") + commandLog};
}

} // namespace

class tst_WindowBesideHeadless : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void talksThroughTheHeadlessSupervisor_data();
    void talksThroughTheHeadlessSupervisor();
    void aSupervisorThatStopsAnsweringHoldsNothingUp();
};

void tst_WindowBesideHeadless::cleanup() {
    for (const char* name : {"TARNWICK_RUNTIME_DIR", "TARNWICK_STANDIN_LOG", "TARNWICK_STANDIN_SIGNAL_LOG"})
        qunsetenv(name);
}

void tst_WindowBesideHeadless::talksThroughTheHeadlessSupervisor_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("via"); // how tarnwickd hands a command to its server
    QTest::newRow("native server: standard input") << QStringLiteral("hlds_linux") << QByteArray("stdin");
    QTest::newRow("hlds.exe: rcon") << QStringLiteral("hlds.exe") << QByteArray("rcon");
}

void tst_WindowBesideHeadless::talksThroughTheHeadlessSupervisor() {
    QFETCH(QString, program);
    QFETCH(QByteArray, via);
    HeadlessWorld world;
    QTemporaryDir logs;
    const QString commandLog = logs.filePath(QStringLiteral("commands.log"));
    const QString here = world.launcherFolder();
    Headless headless(world, {QStringLiteral("--start"), QStringLiteral("--folder"), here}, QDir::rootPath(),
                      setUpServer(world, program, commandLog));
    // the server answers once it has opened its port
    QTRY_COMPARE_WITH_TIMEOUT(tarnwickCommand(world, {QStringLiteral("players")}, here).exitCode, 0,
                              patience);

    world.useInThisProcess();
    RecordingPrompts prompts;
    std::unique_ptr<Form1> form = makeForm(here, prompts);
    form->Form_Load();
    QVERIFY(!partsOf(*form).supervision.supervises());

    // a typed command goes through tarnwickd to the server; its echo, then its reply, in the console
    control<QAction>(*form, "mnuConsole").trigger();
    QLineEdit& command = partsOf(*form).console.commandLine();
    QVERIFY(command.isEnabled());
    QTest::keyClicks(&command, QStringLiteral("status"));
    QTest::keyClick(&command, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(commandLog), via + " status\n", patience);
    QTRY_VERIFY_WITH_TIMEOUT(consoleText(*form).contains(QStringLiteral("\"Player 2\"   102")), patience);
    const QString shown = consoleText(*form);
    QVERIFY2(shown.indexOf(QStringLiteral("] > status")) < shown.indexOf(QStringLiteral("3 users")),
             qPrintable(shown));

    // the Players window shows what tarnwickd heard from the server, and kicks through it
    control<QAction>(*form, "mnuPlayers").trigger();
    PlayersWindow& window = partsOf(*form).players;
    auto& list = *window.findChild<QTreeWidget*>(QStringLiteral("lstPlayers"));
    QTRY_COMPARE_WITH_TIMEOUT(
        playerNames(list),
        (QStringList{QStringLiteral("Player 1"), QStringLiteral("Player 2"), QStringLiteral("Player 3")}),
        patience);
    QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("2"));
    QCOMPARE(list.topLevelItem(1)->text(2), QStringLiteral("0:02:00"));
    auto& rules = *window.findChild<QTreeWidget*>(QStringLiteral("lstRules"));
    QVERIFY(!rules.findItems(QStringLiteral("mp_timelimit"), Qt::MatchExactly).isEmpty());
    list.setCurrentItem(list.topLevelItem(1));
    list.actions().at(0)->trigger(); // Kick
    QTRY_VERIFY_WITH_TIMEOUT(
        readFile(commandLog).endsWith(QByteArray(via + " status\n" + via + " kick \"#102\"\n")), patience);
    QTRY_COMPARE_WITH_TIMEOUT(
        playerNames(list), (QStringList{QStringLiteral("Player 1"), QStringLiteral("Player 3")}), patience);

    // Stop goes to tarnwickd; with its server ended, a refresh empties the lists
    control<QAction>(*form, "mnuStop").trigger();
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers(), QList<qint64>{}, patience);
    window.findChild<QPushButton*>(QStringLiteral("cmdPlayersRefresh"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(playerNames(list), QStringList{}, patience);
    QCOMPARE(rules.topLevelItemCount(), 0);

    QVERIFY2(!consoleText(*form).toUtf8().contains(password), qPrintable(consoleText(*form)));
    QCOMPARE(prompts.texts(), QStringList{});
    QCOMPARE(world.startCount(), 1); // the window started nothing of its own
    QVERIFY(headless.signal(SIGTERM));
    QTRY_VERIFY_WITH_TIMEOUT(headless.ended(), patience);
}

void tst_WindowBesideHeadless::aSupervisorThatStopsAnsweringHoldsNothingUp() {
    HeadlessWorld world;
    QTemporaryDir logs;
    const QString commandLog = logs.filePath(QStringLiteral("commands.log"));
    const QString here = world.launcherFolder();
    Headless headless(world, {QStringLiteral("--start"), QStringLiteral("--folder"), here}, QDir::rootPath(),
                      setUpServer(world, QStringLiteral("hlds_linux"), commandLog));
    QTRY_COMPARE_WITH_TIMEOUT(tarnwickCommand(world, {QStringLiteral("status")}, here).exitCode, 0, patience);
    world.useInThisProcess();
    RecordingPrompts prompts;
    std::unique_ptr<Form1> form = makeForm(here, prompts);
    form->Form_Load();
    QVERIFY(!partsOf(*form).supervision.supervises());
    control<QAction>(*form, "mnuConsole").trigger();
    QLineEdit& command = partsOf(*form).console.commandLine();

    QVERIFY(headless.signal(SIGSTOP));
    const QString noAnswer = QStringLiteral("did not answer within 9 s.");
    QTest::keyClicks(&command, QStringLiteral("status"));
    QSignalSpy notes(&partsOf(*form).supervision, &Supervision::note);
    QTest::keyClick(&command, Qt::Key_Return);
    // Return came back before the command had an outcome: the window did not wait for it
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first().first().toString(), QStringLiteral("> status"));
    QVERIFY(command.text().isEmpty());

    // while it waits, timers fire and the command line takes what is typed
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (!consoleText(*form).contains(noAnswer))
            ++ticks;
    });
    ticker.start(20);
    QTest::keyClicks(&command, QStringLiteral("say"));
    QCOMPARE(command.text(), QStringLiteral("say"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText(*form).contains(noAnswer), patience);
    QVERIFY2(ticks > 1, qPrintable(QString::number(ticks)));
    const QString shown = consoleText(*form);
    QVERIFY2(shown.indexOf(QStringLiteral("] > status")) < shown.indexOf(noAnswer), qPrintable(shown));
    QCOMPARE(readFile(commandLog), QByteArray());

    // answering again, it takes the next command
    QVERIFY(headless.signal(SIGCONT));
    QTest::keyClicks(&command, QStringLiteral(" hi"));
    QTest::keyClick(&command, Qt::Key_Return);
    // (the command that found no answer may still reach the server now: it was sent)
    QTRY_VERIFY_WITH_TIMEOUT(readFile(commandLog).endsWith("stdin say hi\n"), patience);
    QVERIFY(headless.signal(SIGTERM));
    QTRY_VERIFY_WITH_TIMEOUT(headless.ended(), patience);
}

QTEST_MAIN(tst_WindowBesideHeadless)
#include "tst_WindowBesideHeadless.moc"
