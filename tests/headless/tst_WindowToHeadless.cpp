// What the operator set in the window is what the headless program starts: the window is set up,
// starts and stops its server once and closes; tarnwickd, started afterwards on the same launcher
// folder with no display, starts the server with exactly the same command line.
#include "HeadlessWorld.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <csignal>

using namespace tw;
using namespace tw::test;

class tst_WindowToHeadless : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void headlessStartsWhatTheWindowSaved_data();
    void headlessStartsWhatTheWindowSaved();
};

void tst_WindowToHeadless::cleanup() {
    for (const char* name : {"TARNWICK_RUNTIME_DIR", "TARNWICK_STANDIN_LOG", "TARNWICK_STANDIN_SIGNAL_LOG"})
        qunsetenv(name);
}

void tst_WindowToHeadless::headlessStartsWhatTheWindowSaved_data() {
    QTest::addColumn<QString>("players");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("heapSize");
    QTest::addColumn<Qt::CheckState>("lan");
    QTest::addColumn<QStringList>("lanAndHeap"); // the arguments they give

    QTest::newRow("LAN ticked, a heap size")
        << QStringLiteral("14") << QStringLiteral("cs_office") << QStringLiteral("32768") << Qt::Checked
        << QStringList{QStringLiteral("+sv_lan"), QStringLiteral("1"), QStringLiteral("-heapsize"),
                       QStringLiteral("32768")};
    // grey LAN adds nothing to a direct start; a map text that tarnwick.ini keeps in quotes
    QTest::newRow("LAN grey, a map in quotes") << QStringLiteral("9") << QStringLiteral(" \"de dust\"\\2 ")
                                               << QString() << Qt::PartiallyChecked << QStringList{};
}

void tst_WindowToHeadless::headlessStartsWhatTheWindowSaved() {
    QFETCH(QString, players);
    QFETCH(QString, map);
    QFETCH(QString, heapSize);
    QFETCH(Qt::CheckState, lan);
    QFETCH(QStringList, lanAndHeap);
    HeadlessWorld world;
    world.useInThisProcess(); // the window's folder lock and its servers' records

    RecordingPrompts prompts;
    std::unique_ptr<Form1> form = makeForm(world.launcherFolder(), prompts);
    form->Form_Load();
    control<QLineEdit>(*form, "txtPort").setText(world.port());
    control<QLineEdit>(*form, "txtPlayers").setText(players);
    control<QComboBox>(*form, "cmbMap").setEditText(map);
    control<QLineEdit>(*form, "txtHeapSize").setText(heapSize);
    control<QCheckBox>(*form, "chkLan").setCheckState(lan);
    control<QCheckBox>(*form, "ChkAlwaysUp").setCheckState(Qt::Unchecked);
    control<QAction>(*form, "mnuStart").trigger();
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 1, patience);
    const standin::StartRecord fromWindow = world.starts().front();
    std::vector<std::string> argv{world.serverProgram().toStdString(),
                                  "-game",
                                  "cstrike",
                                  "-port",
                                  world.port().toStdString(),
                                  "+maxplayers",
                                  players.toStdString(),
                                  "+map",
                                  map.toStdString()};
    for (const QString& argument : lanAndHeap)
        argv.push_back(argument.toStdString());
    QCOMPARE(fromWindow.argv, argv);
    control<QAction>(*form, "mnuStop").trigger();
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers(), QList<qint64>{}, patience);
    QCOMPARE(prompts.texts(), QStringList{});
    form.reset(); // the window is closed; what it keeps is in the launcher folder

    Headless headless(world, {QStringLiteral("--start"), QStringLiteral("--folder"), world.launcherFolder()},
                      QDir::rootPath());
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 2, patience);
    const standin::StartRecord fromHeadless = world.starts().back();
    QCOMPARE(fromHeadless.argv, fromWindow.argv);
    QCOMPARE(fromHeadless.workingDir, fromWindow.workingDir);
    QVERIFY(headless.signal(SIGTERM));
    QTRY_VERIFY_WITH_TIMEOUT(headless.ended(), patience);
    QCOMPARE(headless.exitCode(), 0);
    QCOMPARE(headless.errors(), QString());
}

QTEST_MAIN(tst_WindowToHeadless)
#include "tst_WindowToHeadless.moc"
