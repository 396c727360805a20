// The rcon client and the list queries against the console stand-in server, a real process on a
// loopback port: commands reach it (its command log) and come back whole; its misbehaviours are
// told as errors; its standard input takes console commands.
#include "core/net/ListQuery.h"
#include "core/net/RconClient.h"
#include "core/net/StatusPlayers.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace tw;

namespace {

constexpr int patience = 10000; // only guards against a hanging test
const QByteArray password("standin-pass");

// The stand-in on a free port with three players and `options`; ended with the test.
class Standin {
public:
    // Binding a probe to port 0 and then closing it frees a port that is handed to the process.
    // Settings go in through the environment, and options are inserted after the defaults, so they
    // override them.
    explicit Standin(const QList<QPair<QString, QString>>& options = {}) {
        QUdpSocket probe;
        probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
        m_port = probe.localPort();
        probe.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARNWICK_STANDIN_PLAYERS"), QStringLiteral("3"));
        environment.insert(QStringLiteral("TARNWICK_STANDIN_RCON_PASSWORD"), QString::fromUtf8(password));
        environment.insert(QStringLiteral("TARNWICK_STANDIN_COMMAND_LOG"), commandLogPath());
        for (const auto& [name, value] : options)
            environment.insert(name, value);
        m_process.setProcessEnvironment(environment);
        // Merging the process's output channels lets one readAll see everything it prints, which
        // consoleCommandsOnStandardInput depends on.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(STANDIN_HLDS_LINUX),
                        {QStringLiteral("-port"), QString::number(m_port), QStringLiteral("+map"),
                         QStringLiteral("de_dust2")});
        m_process.waitForStarted();
        // its first line is printed once its port is open
        QTRY_VERIFY_WITH_TIMEOUT(!(m_output += m_process.readAll()).isEmpty(), patience);
    }
    // Killing the process and waiting for it ensures it ends with the test, so it does not stay
    // running after the test is over.
    ~Standin() {
        m_process.kill();
        m_process.waitForFinished();
    }
    ServerPeer peer() const { return {QHostAddress(QHostAddress::LocalHost), m_port}; }
    // The log sits inside the temporary directory, so each Standin starts with a log of its own.
    QString commandLogPath() const { return m_dir.filePath(QStringLiteral("commands.log")); }
    QByteArray commandLog() const {
        QFile file(commandLogPath());
        // If there is no log file, the result is an empty array, which is what rows that expect
        // nothing logged compare against.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QProcess& process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
};

QStringList playerNames(const QList<PlayerInfo>& players) {
    QStringList names;
    for (const PlayerInfo& player : players)
        names << player.name;
    return names;
}

} // namespace

class tst_NetStandin : public QObject {
    Q_OBJECT
private slots:
    void rcon_data();
    void rcon();
    void kickReachesTheServerAndTheList();
    void listsInPartsAndTwice();
    void consoleCommandsOnStandardInput();
};

void tst_NetStandin::rcon_data() {
    QTest::addColumn<QString>("mode");       // TARNWICK_STANDIN_RCON
    QTest::addColumn<QString>("splitBytes"); // TARNWICK_STANDIN_SPLIT_BYTES
    QTest::addColumn<QString>("error");      // a piece of the error; empty: answered
    QTest::addColumn<QByteArray>("logged");  // the stand-in's command log afterwards

    QTest::newRow("one datagram") << QString() << QString() << QString() << QByteArray("rcon status\n");
    QTest::newRow("in many datagrams")
        << QString() << QStringLiteral("40") << QString() << QByteArray("rcon status\n");
    QTest::newRow("bad password") << QStringLiteral("bad-password") << QString()
                                  << QStringLiteral("Bad rcon_password") << QByteArray();
    QTest::newRow("wrong challenge") << QStringLiteral("wrong-challenge") << QString()
                                     << QStringLiteral("challenge") << QByteArray();
    QTest::newRow("banned") << QStringLiteral("banned") << QString() << QStringLiteral("banned")
                            << QByteArray();
    QTest::newRow("no answer") << QStringLiteral("silent") << QString() << QStringLiteral("No answer")
                               << QByteArray();
}

void tst_NetStandin::rcon() {
    QFETCH(QString, mode);
    QFETCH(QString, splitBytes);
    QFETCH(QString, error);
    QFETCH(QByteArray, logged);

    Standin server({{QStringLiteral("TARNWICK_STANDIN_RCON"), mode},
                    {QStringLiteral("TARNWICK_STANDIN_SPLIT_BYTES"), splitBytes}});
    RconClient client(server.peer(), password, RconTimings{rconQuietMs, 1000});
    QSignalSpy replied(&client, &RconClient::replied);
    QSignalSpy failed(&client, &RconClient::failed);
    client.send(QStringLiteral("status"));
    QTRY_COMPARE_WITH_TIMEOUT(replied.size() + failed.size(), 1, patience);

    // The log is checked in every row. A refused or unanswered command must leave it empty.
    QCOMPARE(server.commandLog(), logged);
    if (!error.isEmpty()) {
        QVERIFY2(failed.first().at(1).toString().contains(error),
                 qPrintable(failed.first().at(1).toString()));
        return;
    }
    const QString reply = replied.first().at(1).toString();
    QVERIFY2(reply.endsWith(QStringLiteral("3 users\n")), qPrintable(reply));
    QList<int> userIds;
    for (const StatusPlayer& player : readStatusPlayers(reply))
        userIds << player.userId;
    QCOMPARE(userIds, (QList<int>{101, 102, 103}));
}

// After kicking user 102, both the console reply and the player list must show that player 2 has
// gone.
void tst_NetStandin::kickReachesTheServerAndTheList() {
    Standin server;
    RconClient client(server.peer(), password);
    ListQuery players(ListKind::Players, server.peer());
    QSignalSpy replied(&client, &RconClient::replied);
    QSignalSpy answered(&players, &ListQuery::playersAnswered);

    client.send(kickCommand(102));
    QTRY_COMPARE_WITH_TIMEOUT(replied.size(), 1, patience);
    QCOMPARE(replied.first().at(1).toString(), QStringLiteral("Kicked \"Player 2\"\n"));
    QCOMPARE(server.commandLog(), QByteArray("rcon kick \"#102\"\n"));

    players.ask();
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, patience);
    QCOMPARE(playerNames(answered.first().first().value<QList<PlayerInfo>>()),
             (QStringList{QStringLiteral("Player 1"), QStringLiteral("Player 3")}));
}

// Each answer is cut into parts of at most 20 bytes, and every answer is sent twice. Both queries
// run at the same time against one server.
void tst_NetStandin::listsInPartsAndTwice() {
    Standin server({{QStringLiteral("TARNWICK_STANDIN_SPLIT_BYTES"), QStringLiteral("20")},
                    {QStringLiteral("TARNWICK_STANDIN_DUPLICATE"), QStringLiteral("1")}});
    ListQuery players(ListKind::Players, server.peer());
    ListQuery rules(ListKind::Rules, server.peer());
    QSignalSpy playersAnswered(&players, &ListQuery::playersAnswered);
    QSignalSpy rulesAnswered(&rules, &ListQuery::rulesAnswered);
    QSignalSpy failed(&players, &ListQuery::failed);
    players.ask();
    rules.ask();
    QTRY_COMPARE_WITH_TIMEOUT(playersAnswered.size(), 1, patience);
    QTRY_COMPARE_WITH_TIMEOUT(rulesAnswered.size(), 1, patience);

    const QList<PlayerInfo> list = playersAnswered.first().first().value<QList<PlayerInfo>>();
    QCOMPARE(playerNames(list), (QStringList{QStringLiteral("Player 1"), QStringLiteral("Player 2"),
                                             QStringLiteral("Player 3")}));
    // The third player's score and playing time must survive being split into parts.
    QCOMPARE(list.at(2).score, 3);
    QCOMPARE(list.at(2).seconds, 180.0);
    const QList<RuleInfo> ruleList = rulesAnswered.first().first().value<QList<RuleInfo>>();
    QVERIFY(ruleList.contains(RuleInfo{QStringLiteral("mp_timelimit"), QStringLiteral("20")}));
    // the second copy of each answer is passed over
    QTest::qWait(200);
    // Only the players count is checked again, and no failure may have been reported for the
    // second copies.
    QCOMPARE(playersAnswered.size(), 1);
    QVERIFY(failed.isEmpty());
}

void tst_NetStandin::consoleCommandsOnStandardInput() {
    Standin server;
    server.process().write("status\n");
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += server.process().readAll()).contains("3 users\n"), patience);
    QVERIFY(output.contains("Console command: status\n"));
    QCOMPARE(server.commandLog(), QByteArray("stdin status\n"));
}

QTEST_GUILESS_MAIN(tst_NetStandin)
#include "tst_NetStandin.moc"
