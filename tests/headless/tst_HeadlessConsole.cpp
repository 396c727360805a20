// Talking to the running server through tarnwickd and the command line: a console command reaches
// the server (its own command log) and its reply is printed, by standard input for the native
// server and by rcon for hlds.exe; the players are listed and a kick takes one off; rcon off is
// told and sends nothing; the password shows nowhere in the logs or the output.
#include "HeadlessWorld.h"
#include "LauncherUnderTest.h"
#include "StandinRecords.h"
#include "core/servercfg/RconPassword.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <csignal>

using namespace tw;
using namespace tw::test;

namespace {

const QByteArray password("s3cret-rcon-pw");

QByteArray options(const QString& port) {
    return "[Server]\nPort=" + port.toUtf8() + "\nPlayers=12\nMap=de_dust\nAlwaysUp=0\n";
}

} // namespace

class tst_HeadlessConsole : public QObject {
    Q_OBJECT
private slots:
    void commandsReachTheServer_data();
    void commandsReachTheServer();
    void aServerStartedElsewhereGetsThemByRcon();
};

void tst_HeadlessConsole::commandsReachTheServer_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("serverPassword"); // rcon_password in server.cfg
    QTest::addColumn<QString>("via");               // how commands reach the server; empty: not at all

    QTest::newRow("native server: standard input")
        << QStringLiteral("hlds_linux") << password << QStringLiteral("stdin");
    QTest::newRow("native server without a password: standard input")
        << QStringLiteral("hlds_linux") << QByteArray() << QStringLiteral("stdin");
    QTest::newRow("hlds.exe: rcon") << QStringLiteral("hlds.exe") << password << QStringLiteral("rcon");
    QTest::newRow("hlds.exe without a password: rcon is off")
        << QStringLiteral("hlds.exe") << QByteArray() << QString();
}

void tst_HeadlessConsole::commandsReachTheServer() {
    QFETCH(QString, program);
    QFETCH(QByteArray, serverPassword);
    QFETCH(QString, via);

    HeadlessWorld world;
    if (program == QLatin1String("hlds.exe"))
        world.useHldsExe(STANDIN_HLDS);
    const QString serverCfg = world.setRconPassword(serverPassword);
    QCOMPARE(rconPasswordOfFile(serverCfg), serverPassword);
    world.writeOptions(options(world.port()));
    QTemporaryDir logs;
    const QString commandLog = logs.filePath(QStringLiteral("commands.log"));
    const QString here = world.launcherFolder();
    Headless headless(world, {QStringLiteral("--start")}, here,
                      {QStringLiteral("TARNWICK_STANDIN_PLAYERS=3"),
                       QStringLiteral("TARNWICK_STANDIN_NO_WINDOW=1"),
                       QStringLiteral("TARNWICK_STANDIN_RCON_PASSWORD=") + QString::fromUtf8(password),
                       QStringLiteral("TARNWICK_STANDIN_COMMAND_LOG=") + commandLog});
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 1, patience);
    QStringList outputs;
    const auto command = [&](const QStringList& arguments) {
        const Finished finished = tarnwickCommand(world, arguments, here);
        outputs << finished.out << finished.err;
        return finished;
    };

    // the players answer once the server has opened its port (A2S needs no password)
    Finished players;
    QTRY_VERIFY_WITH_TIMEOUT((players = command({QStringLiteral("players")})).exitCode == 0, patience);
    QVERIFY2(players.out.startsWith(QStringLiteral("3 players\n")), qPrintable(players.out));
    QVERIFY2(players.out.contains(QStringLiteral("Player 2  2  0:02:00\n")), qPrintable(players.out));

    const Finished status = command({QStringLiteral("rcon"), QStringLiteral("status")});
    if (via.isEmpty()) {
        QCOMPARE(status.exitCode, 1);
        QVERIFY2(status.err.contains(QStringLiteral("Remote console is off")), qPrintable(status.err));
        QVERIFY(readFile(commandLog).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            headless.lines().join(u'\n').contains(QStringLiteral("Remote console is off")), patience);
    } else {
        QCOMPARE(status.exitCode, 0);
        QVERIFY2(status.out.contains(QStringLiteral("# 2 \"Player 2\"   102 ")), qPrintable(status.out));
        QCOMPARE(readFile(commandLog), via.toUtf8() + " status\n");

        const Finished kick =
            command({QStringLiteral("rcon"), QStringLiteral("kick \"#102\""), QStringLiteral("--json")});
        QCOMPARE(kick.exitCode, 0);
        const QJsonObject reply = QJsonDocument::fromJson(kick.out.toUtf8()).object();
        QVERIFY2(
            reply.value(QStringLiteral("reply")).toString().contains(QStringLiteral("Kicked \"Player 2\"")),
            qPrintable(kick.out));
        QCOMPARE(readFile(commandLog), via.toUtf8() + " status\n" + via.toUtf8() + " kick \"#102\"\n");
        const Finished json = command({QStringLiteral("players"), QStringLiteral("--json")});
        QCOMPARE(json.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8())
                     .object()
                     .value(QStringLiteral("players"))
                     .toArray()
                     .size(),
                 2);
    }

    QVERIFY(headless.signal(SIGTERM));
    QTRY_VERIFY_WITH_TIMEOUT(headless.ended(), patience);
    QCOMPARE(headless.exitCode(), 0);
    // the password shows nowhere: not in the run logs, tarnwickd's output or the command line's
    const QByteArray everything = allFilesBelow(world.dataFolder()) + headless.lines().join(u'\n').toUtf8() +
                                  headless.errors().toUtf8() + outputs.join(u'\n').toUtf8();
    QVERIFY(everything.contains("Player 1")); // the search reads what it should
    QVERIFY(!everything.contains(password));
}

// A native server started by hand before tarnwickd: adopted, it gets commands by rcon, since its
// standard input is not the launcher's.
void tst_HeadlessConsole::aServerStartedElsewhereGetsThemByRcon() {
    HeadlessWorld world;
    world.setRconPassword(password);
    world.writeOptions(options(world.port()));
    QTemporaryDir logs;
    const QString commandLog = logs.filePath(QStringLiteral("commands.log"));
    QProcessEnvironment environment =
        world.environment({QStringLiteral("TARNWICK_STANDIN_RCON_PASSWORD=") + QString::fromUtf8(password),
                           QStringLiteral("TARNWICK_STANDIN_COMMAND_LOG=") + commandLog});
    QProcess byHand;
    byHand.setProcessEnvironment(environment);
    byHand.setWorkingDirectory(world.halfLife());
    byHand.start(world.serverProgram(),
                 {QStringLiteral("-game"), QStringLiteral("cstrike"), QStringLiteral("-port"), world.port(),
                  QStringLiteral("+map"), QStringLiteral("de_dust")});
    QVERIFY(byHand.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 1, patience);

    const QString here = world.launcherFolder();
    Headless headless(world, {}, here);
    QTRY_COMPARE_WITH_TIMEOUT(tarnwickCommand(world, {QStringLiteral("status")}, here).exitCode, 0, patience);
    const Finished status = tarnwickCommand(world, {QStringLiteral("rcon"), QStringLiteral("status")}, here);
    QCOMPARE(status.exitCode, 0);
    QVERIFY2(status.out.contains(QStringLiteral("0 users")), qPrintable(status.out));
    QCOMPARE(readFile(commandLog), QByteArray("rcon status\n"));

    QVERIFY(headless.signal(SIGTERM)); // stops the adopted server too
    QTRY_VERIFY_WITH_TIMEOUT(headless.ended(), patience);
    byHand.waitForFinished();
}

QTEST_GUILESS_MAIN(tst_HeadlessConsole)
#include "tst_HeadlessConsole.moc"
