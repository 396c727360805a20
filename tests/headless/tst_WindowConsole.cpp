// The window talks to the server it runs: a command typed on the Server Console's command line
// reaches the server (its own command log) and its reply is shown below its echo; Up and Down walk
// the commands typed; the Players window lists the players and rules, kicks and (asked first) bans;
// the command line reaches the window's server too. By standard input for the native server, by
// rcon for hlds.exe; the password shows nowhere.
#include "HeadlessWorld.h"
#include "LauncherUnderTest.h"
#include "StandinRecords.h"
#include "gui/console/ServerConsole.h"
#include "gui/players/PlayersWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace tw;
using namespace tw::test;

namespace {

const QByteArray password("window-rcon-pw");

void select(QTreeWidget& list, const QString& name) {
    const QList<QTreeWidgetItem*> rows = list.findItems(name, Qt::MatchExactly);
    QVERIFY(rows.size() == 1);
    list.setCurrentItem(rows.first());
}

} // namespace

class tst_WindowConsole : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void talksToItsServer_data();
    void talksToItsServer();
};

void tst_WindowConsole::cleanup() {
    for (const char* name : {"TARNWICK_RUNTIME_DIR", "TARNWICK_STANDIN_LOG", "TARNWICK_STANDIN_SIGNAL_LOG",
                             "TARNWICK_STANDIN_PLAYERS", "TARNWICK_STANDIN_NO_WINDOW",
                             "TARNWICK_STANDIN_RCON_PASSWORD", "TARNWICK_STANDIN_COMMAND_LOG"})
        qunsetenv(name);
}

void tst_WindowConsole::talksToItsServer_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("via");
    QTest::newRow("native server: standard input") << QStringLiteral("hlds_linux") << QByteArray("stdin");
    QTest::newRow("hlds.exe: rcon") << QStringLiteral("hlds.exe") << QByteArray("rcon");
}

void tst_WindowConsole::talksToItsServer() {
    QFETCH(QString, program);
    QFETCH(QByteArray, via);

    HeadlessWorld world;
    world.useInThisProcess();
    if (program == QLatin1String("hlds.exe"))
        world.useHldsExe(STANDIN_HLDS);
    world.setRconPassword(password);
    QTemporaryDir logs;
    const QString commandLog = logs.filePath(QStringLiteral("commands.log"));
    qputenv("TARNWICK_STANDIN_PLAYERS", "3");
    qputenv("TARNWICK_STANDIN_NO_WINDOW", "1");
    qputenv("TARNWICK_STANDIN_RCON_PASSWORD", password);
    qputenv("TARNWICK_STANDIN_COMMAND_LOG", QFile::encodeName(commandLog));

    RecordingPrompts prompts;
    Environment env;
    env.serverLogFolder = world.dataFolder() + QStringLiteral("/Tarnwick/server-logs");
    std::unique_ptr<Form1> form = makeForm(world.launcherFolder(), prompts, env);
    form->Form_Load();
    control<QLineEdit>(*form, "txtPort").setText(world.port());
    control<QComboBox>(*form, "cmbMap").setEditText(QStringLiteral("de_dust"));
    control<QCheckBox>(*form, "ChkAlwaysUp").setCheckState(Qt::Unchecked);

    // the command line: below the output, named, greyed with a reason while no server runs
    ServerConsole& console = partsOf(*form).console;
    QLineEdit& command = console.commandLine();
    QCOMPARE(command.objectName(), QStringLiteral("txtCommand"));
    QCOMPARE(command.accessibleName(), QStringLiteral("Command"));
    QCOMPARE(console.findChild<QLabel*>(QStringLiteral("lblCommand"))->text(), QStringLiteral("Command:"));
    QVERIFY(!command.isEnabled());
    QVERIFY2(command.toolTip().contains(QStringLiteral("No server is running")),
             qPrintable(command.toolTip()));

    control<QAction>(*form, "mnuStart").trigger();
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 1, patience);
    QTRY_VERIFY_WITH_TIMEOUT(command.isEnabled(), patience);
    QTRY_VERIFY_WITH_TIMEOUT(consoleLines(*form).contains(QStringLiteral("Server ready")), patience);

    // a typed command reaches the server; its echo, then its reply, show in the console
    control<QAction>(*form, "mnuConsole").trigger();
    QTest::keyClicks(&command, QStringLiteral("status"));
    QTest::keyClick(&command, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(commandLog), via + " status\n", patience);
    QTRY_VERIFY_WITH_TIMEOUT(consoleLines(*form).join(u'\n').contains(QStringLiteral("\"Player 2\"   102")),
                             patience);
    const QStringList lines = consoleLines(*form);
    qsizetype echo = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(QStringLiteral("] > status")))
            echo = i;
    QVERIFY2(echo >= 0, qPrintable(lines.join(u'\n')));
    QVERIFY(lines.mid(echo).join(u'\n').contains(QStringLiteral("3 users")));
    QVERIFY(command.text().isEmpty());

    // Up and Down walk what was typed
    QTest::keyClicks(&command, QStringLiteral("say one"));
    QTest::keyClick(&command, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(readFile(commandLog).contains(QByteArray(via + " say one\n")), patience);
    QTest::keyClick(&command, Qt::Key_Up);
    QCOMPARE(command.text(), QStringLiteral("say one"));
    QTest::keyClick(&command, Qt::Key_Up);
    QCOMPARE(command.text(), QStringLiteral("status"));
    QTest::keyClick(&command, Qt::Key_Down);
    QTest::keyClick(&command, Qt::Key_Down);
    QCOMPARE(command.text(), QString());

    // Players: from the Server menu, a window of that title with the players and the rules
    QAction& players = control<QAction>(*form, "mnuPlayers");
    QVERIFY(control<QMenu>(*form, "mnuServer").actions().contains(&players));
    players.trigger();
    PlayersWindow& window = partsOf(*form).players;
    QCOMPARE(window.windowTitle(), QStringLiteral("Players"));
    auto& list = *window.findChild<QTreeWidget*>(QStringLiteral("lstPlayers"));
    QTRY_COMPARE_WITH_TIMEOUT(
        playerNames(list),
        (QStringList{QStringLiteral("Player 1"), QStringLiteral("Player 2"), QStringLiteral("Player 3")}),
        patience);
    QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("2"));
    QCOMPARE(list.topLevelItem(1)->text(2), QStringLiteral("0:02:00"));
    auto& rules = *window.findChild<QTreeWidget*>(QStringLiteral("lstRules"));
    QTRY_VERIFY_WITH_TIMEOUT(!rules.findItems(QStringLiteral("mp_timelimit"), Qt::MatchExactly).isEmpty(),
                             patience);

    // Kick: the user id from status, as kick "#<userid>"; the list shows the result
    QStringList actions;
    for (const QAction* action : list.actions())
        actions << action->text();
    QCOMPARE(actions, (QStringList{QStringLiteral("Kick"), QStringLiteral("Ban…")}));
    select(list, QStringLiteral("Player 2"));
    list.actions().at(0)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(
        readFile(commandLog).endsWith(QByteArray(via + " status\n" + via + " kick \"#102\"\n")), patience);
    QTRY_COMPARE_WITH_TIMEOUT(
        playerNames(list), (QStringList{QStringLiteral("Player 1"), QStringLiteral("Player 3")}), patience);

    // Ban…: asked first; cancelled sends nothing, "Permanently" bans for good
    select(list, QStringLiteral("Player 3"));
    list.actions().at(1)->trigger();
    QVERIFY(prompts.texts().last().contains(QStringLiteral("Ban Player 3")));
    QTest::qWait(300);
    QVERIFY(!readFile(commandLog).contains("banid"));
    prompts.choices.push_back(1);
    list.actions().at(1)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(readFile(commandLog).endsWith(QByteArray(via + " banid 0 #103 kick\n")),
                             patience);
    QTRY_COMPARE_WITH_TIMEOUT(playerNames(list), QStringList{QStringLiteral("Player 1")}, patience);

    // the command line reaches the window's server and prints its reply
    QProcess rcon;
    rcon.setProcessEnvironment(world.environment());
    rcon.setWorkingDirectory(world.launcherFolder());
    rcon.start(QStringLiteral(TARNWICK_PROGRAM), {QStringLiteral("rcon"), QStringLiteral("say hello")});
    QVERIFY(QTest::qWaitFor([&] { return rcon.state() == QProcess::NotRunning; }, patience));
    const QString printed = QString::fromUtf8(rcon.readAllStandardOutput());
    QCOMPARE(rcon.exitCode(), 0);
    QVERIFY2(printed.contains(QStringLiteral("Executed: say hello")), qPrintable(printed));

    // stopped: the line is greyed again, and a command sends nothing
    control<QAction>(*form, "mnuStop").trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!command.isEnabled(), patience);
    const QByteArray sent = readFile(commandLog);
    partsOf(*form).supervision.sendCommand(QStringLiteral("status"));
    QVERIFY(consoleLines(*form).join(u'\n').contains(QStringLiteral("No server is running")) ||
            QTest::qWaitFor([&] {
                return consoleLines(*form).join(u'\n').contains(QStringLiteral("No server is running"));
            }));
    QCOMPARE(readFile(commandLog), sent);

    // the password shows nowhere: run logs, the console, the dialogs, the command line's output
    const QByteArray everything = allFilesBelow(world.dataFolder()) +
                                  consoleLines(*form).join(u'\n').toUtf8() +
                                  prompts.texts().join(u'\n').toUtf8() + printed.toUtf8();
    QVERIFY(everything.contains("Player 1"));
    QVERIFY(!everything.contains(password));
}

QTEST_MAIN(tst_WindowConsole)
#include "tst_WindowConsole.moc"
