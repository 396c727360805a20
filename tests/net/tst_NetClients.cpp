// The rcon client and the list queries over real UDP on loopback, against a scripted server in this
// process: what they send, what they make of each kind of answer, and what they refuse to do.
#include "core/net/ListQuery.h"
#include "core/net/RconClient.h"
#include "core/net/RconPackets.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

using namespace tw;

namespace {

// Every datagram in these tests begins with these four bytes; the scripted server tells a query
// without a challenge by its ending in them, and an rcon command by "rcon " right after them.
const QByteArray header("\xff\xff\xff\xff", 4);
// The client is built with this password: rconReplies expects it quoted inside the command sent,
// and never inside an error message.
const QByteArray password("pa55word");

// Builds an rcon text reply: the header, the letter 'l', then the line, so text("ok\n") is the
// header followed by "lok\n".
QByteArray text(const QByteArray& line) {
    return header + 'l' + line;
}

// Builds one part of a reply that is split over datagrams: a fixed four-byte prefix, the id's four
// bytes as held in memory, then one byte with the part number in the high four bits and the count
// in the low four. For example, part(9, 1, 2, ...) carries the byte 0x12.
QByteArray part(qint32 id, int number, int count, const QByteArray& bytes) {
    return QByteArray("\xfe\xff\xff\xff", 4) + QByteArray(reinterpret_cast<const char*>(&id), 4) +
           char((number << 4) | count) + bytes;
}

// A server on loopback that answers each request with the datagrams scripted for its kind (the
// rcon challenge request, an rcon command, a query without or with a challenge), and keeps every
// request it got.
class ScriptedServer : public QObject {
public:
    // Binding to port 0 lets the system pick a free loopback port, which peer() then reports.
    // answer runs from the event loop that the QTRY_ macros spin, so replies go out only while a
    // test is waiting.
    ScriptedServer() {
        m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, &ScriptedServer::answer);
    }
    ServerPeer peer() const { return {QHostAddress(QHostAddress::LocalHost), m_socket.localPort()}; }
    // Holds every datagram received, in arrival order, recorded before any reply. Tests read the
    // first one to check the challenge request, and count them all to prove the client sent
    // nothing more.
    QList<QByteArray> requests;
    // By default the challenge request gets challenge 4242, which rconReplies expects to see
    // repeated in the command.
    QList<QByteArray> onChallengeRequest{header + "challenge rcon 4242\n"};
    QList<QByteArray> onCommand;
    // By default, a query without a challenge gets a reply of kind 'A' carrying four challenge
    // bytes, so the client has to ask again with them.
    QList<QByteArray> onQuery{header + "A\x0a\x0b\x0c\x0d"};
    // This list is empty by default, so a query carrying a challenge gets no answer unless a row
    // scripts one.
    QList<QByteArray> onChallengedQuery;

    // Keeps only the requests that begin with the header plus "rcon ", so tests can count commands
    // apart from challenge requests and queries.
    QList<QByteArray> commands() const {
        QList<QByteArray> sent;
        for (const QByteArray& request : requests)
            if (request.startsWith(QByteArray(header + "rcon ")))
                sent << request;
        return sent;
    }

private:
    // Drains every pending datagram in one call, because a single readyRead can stand for several
    // datagrams.
    void answer() {
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram request = m_socket.receiveDatagram();
            requests << request.data();
            const QByteArray bytes = request.data();
            // The kinds are tested in this order: an exact match for the client's challenge
            // request, then any rcon command, then a query ending in the bare header, which is one
            // sent without a challenge. Anything else is taken as a query that carries a
            // challenge.
            const QList<QByteArray>& replies = bytes == rconChallengeRequest() ? onChallengeRequest
                                               : bytes.startsWith(QByteArray(header + "rcon ")) ? onCommand
                                               : bytes.endsWith(header)                         ? onQuery
                                                                        : onChallengedQuery;
            // Each scripted entry goes back to the sender's address and port as its own datagram,
            // in list order. An empty list means silence, which is how rows make the client time
            // out.
            for (const QByteArray& reply : replies)
                m_socket.writeDatagram(request.makeReply(reply));
        }
    }
    QUdpSocket m_socket;
};

// These timings are kept short, so rows that end in silence fail quickly.
// refusedPasswordIsNeverTriedAgain waits twice quietMs before it checks that nothing more was
// sent.
const RconTimings quick{150, 400};

} // namespace

// Each test builds a fresh ScriptedServer and a real RconClient or ListQuery. A _data slot
// supplies rows, and the slot of the same name runs once for each row.
class tst_NetClients : public QObject {
    Q_OBJECT
private slots:
    void rconReplies_data();
    void rconReplies();
    void refusedPasswordIsNeverTriedAgain_data();
    void refusedPasswordIsNeverTriedAgain();
    void datagramsFromElsewhereAreDropped();
    void commandsWaitTheirTurn();
    void lists_data();
    void lists();
};

// commandsSent is 0 when the challenge never comes or cannot be read, because no command may go
// out without a challenge. It is 1 in every other row.
void tst_NetClients::rconReplies_data() {
    QTest::addColumn<QList<QByteArray>>("onChallengeRequest");
    QTest::addColumn<QList<QByteArray>>("onCommand");
    QTest::addColumn<QString>("reply"); // empty: fails
    QTest::addColumn<QString>("error"); // a piece of the error
    QTest::addColumn<int>("commandsSent");

    const QList<QByteArray> challenge{header + "challenge rcon 4242\n"};
    QTest::newRow("one datagram") << challenge << QList<QByteArray>{text("Rcon: changelevel\n")}
                                  << QStringLiteral("Rcon: changelevel\n") << QString() << 1;
    QTest::newRow("three datagrams") << challenge
                                     << QList<QByteArray>{text("line 1\n"), text("line 2\n"),
                                                          text("line 3\n")}
                                     << QStringLiteral("line 1\nline 2\nline 3\n") << QString() << 1;
    // Part 1 arrives before part 0, and only part 0 carries the header and the letter 'l'. The
    // reply must therefore wait for both and join them in number order, giving "head tail\n".
    QTest::newRow("a reply in parts")
        << challenge << QList<QByteArray>{part(9, 1, 2, "tail\n"), part(9, 0, 2, text("head "))}
        << QStringLiteral("head tail\n") << QString() << 1;
    // When the server says the password back, the client must mask it with asterisks in the text
    // it passes on.
    QTest::newRow("the password said back is hidden")
        << challenge << QList<QByteArray>{text("\"rcon_password\" is \"" + password + "\"\n")}
        << QStringLiteral("\"rcon_password\" is \"********\"\n") << QString() << 1;
    QTest::newRow("no answer to the challenge request")
        << QList<QByteArray>{} << QList<QByteArray>{} << QString() << QStringLiteral("No answer") << 0;
    QTest::newRow("no answer to the command")
        << challenge << QList<QByteArray>{} << QString() << QStringLiteral("No answer") << 1;
    // This reply has no header at all, so the challenge cannot be read and no command follows.
    QTest::newRow("garbage for a challenge")
        << QList<QByteArray>{QByteArray("\x01\x02garbage")} << QList<QByteArray>{} << QString()
        << QStringLiteral("malformed") << 0;
    QTest::newRow("a challenge that is no number")
        << QList<QByteArray>{header + "challenge rcon xyz\n"} << QList<QByteArray>{} << QString()
        << QStringLiteral("malformed") << 0;
    // Three header bytes and nothing more make the answer to the command unreadable.
    QTest::newRow("truncated reply") << challenge << QList<QByteArray>{QByteArray("\xff\xff\xff", 3)}
                                     << QString() << QStringLiteral("malformed") << 1;
    QTest::newRow("bad challenge") << challenge << QList<QByteArray>{text("Bad challenge.\n")} << QString()
                                   << QStringLiteral("challenge") << 1;
}

// Waits up to five seconds for exactly one outcome, replied or failed, then checks both what went
// over the wire and what the client reported.
void tst_NetClients::rconReplies() {
    QFETCH(QList<QByteArray>, onChallengeRequest);
    QFETCH(QList<QByteArray>, onCommand);
    QFETCH(QString, reply);
    QFETCH(QString, error);
    QFETCH(int, commandsSent);

    ScriptedServer server;
    server.onChallengeRequest = onChallengeRequest;
    server.onCommand = onCommand;
    RconClient client(server.peer(), password, quick);
    QSignalSpy replied(&client, &RconClient::replied);
    QSignalSpy failed(&client, &RconClient::failed);
    client.send(QStringLiteral("changelevel de_dust2"));
    QTRY_COMPARE_WITH_TIMEOUT(replied.size() + failed.size(), 1, 5000);

    // Whatever the row, the first datagram must be the challenge request.
    QCOMPARE(server.requests.first(), rconChallengeRequest());
    QCOMPARE(server.commands().size(), commandsSent);
    if (commandsSent == 1)
        QCOMPARE(server.commands().first(), header + "rcon 4242 \"pa55word\" changelevel de_dust2\n");
    if (reply.isEmpty()) {
        // failed carries the message as its second argument. The row's error only has to appear
        // somewhere in it, but the password must never appear.
        const QString message = failed.first().at(1).toString();
        QVERIFY2(message.contains(error), qPrintable(message));
        QVERIFY(!message.contains(QString::fromUtf8(password)));
    } else {
        // replied carries the command that was sent as its first argument and the joined reply
        // text as its second.
        QCOMPARE(replied.first().at(0).toString(), QStringLiteral("changelevel de_dust2"));
        QCOMPARE(replied.first().at(1).toString(), reply);
    }
}

void tst_NetClients::refusedPasswordIsNeverTriedAgain_data() {
    QTest::addColumn<QByteArray>("refusal");
    QTest::addColumn<QString>("error");
    QTest::newRow("bad password") << text("Bad rcon_password.\n") << QStringLiteral("Bad rcon_password");
    QTest::newRow("banned") << text("You have been banned from this server.\n") << QStringLiteral("banned");
}

// After a bad-password or banned answer, the client marks itself refused. From then on a send must
// fail without putting anything on the wire.
void tst_NetClients::refusedPasswordIsNeverTriedAgain() {
    QFETCH(QByteArray, refusal);
    QFETCH(QString, error);
    ScriptedServer server;
    server.onCommand = {refusal};
    RconClient client(server.peer(), password, quick);
    QSignalSpy failed(&client, &RconClient::failed);
    client.send(QStringLiteral("status"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
    QVERIFY2(failed.first().at(1).toString().contains(error), qPrintable(failed.first().at(1).toString()));
    QVERIFY(client.refused());

    // the next command fails at once, and the server hears nothing more
    const qsizetype heard = server.requests.size();
    client.send(QStringLiteral("status"));
    // The count is compared without waiting, so the second failure must be emitted from inside
    // send itself.
    QCOMPARE(failed.size(), 2);
    // Waiting twice the quiet time gives any late datagram from the client time to reach the
    // server before the count is compared.
    QTest::qWait(2 * quick.quietMs);
    QCOMPARE(server.requests.size(), heard);
    // Only the first command ever reached the server.
    QCOMPARE(server.commands().size(), 1);
}

// The client must act only on datagrams from the server's own address and port. A stranger on
// another loopback port answers first, and the client reports this through note instead of using
// the stranger's challenge or reply.
void tst_NetClients::datagramsFromElsewhereAreDropped() {
    ScriptedServer server;
    server.onChallengeRequest = {}; // the server keeps quiet until the stranger has spoken
    // The second timing is longer than quick's 400, which keeps the command waiting while the
    // stranger speaks.
    RconClient client(server.peer(), password, RconTimings{150, 3000});
    QSignalSpy replied(&client, &RconClient::replied);
    QSignalSpy failed(&client, &RconClient::failed);
    QSignalSpy notes(&client, &RconClient::note);
    client.send(QStringLiteral("status"));
    // The client's port is only known once send has bound its socket, and the stranger needs that
    // port to aim at.
    QTRY_VERIFY(client.localPort() != 0);

    // another port on this machine answers first, with a challenge and a reply
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QHostAddress::LocalHost), 0));
    stranger.writeDatagram(header + "challenge rcon 1\n", QHostAddress(QHostAddress::LocalHost),
                           client.localPort());
    stranger.writeDatagram(text("forged\n"), QHostAddress(QHostAddress::LocalHost), client.localPort());
    // Both stranger datagrams together must produce a single note, and that note names the
    // stranger's port.
    QTRY_COMPARE_WITH_TIMEOUT(notes.size(), 1, 5000);
    QVERIFY2(notes.first().first().toString().contains(QString::number(stranger.localPort())),
             qPrintable(notes.first().first().toString()));
    // If the client had taken the stranger's challenge, a command would already have gone to the
    // server.
    QVERIFY(server.commands().isEmpty());

    // the waiting command ends with no answer and nothing taken from the stranger
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
    QVERIFY(replied.isEmpty());
    QCOMPARE(notes.size(), 1);
}

// Two sends in a row must be answered in send order, each reply tagged with its own command, and
// the server must receive both commands.
void tst_NetClients::commandsWaitTheirTurn() {
    ScriptedServer server;
    server.onCommand = {text("done\n")};
    RconClient client(server.peer(), password, quick);
    QSignalSpy replied(&client, &RconClient::replied);
    client.send(QStringLiteral("one"));
    client.send(QStringLiteral("two"));
    QTRY_COMPARE_WITH_TIMEOUT(replied.size(), 2, 5000);
    QCOMPARE(replied.at(0).at(0).toString(), QStringLiteral("one"));
    QCOMPARE(replied.at(1).at(0).toString(), QStringLiteral("two"));
    QCOMPARE(server.commands().size(), 2);
    QVERIFY(server.commands().at(1).endsWith(" two\n"));
}

// onQuery answers the first query and onChallengedQuery answers the query that repeats a
// challenge. A row expects either names or an error, never both.
void tst_NetClients::lists_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<QByteArray>>("onQuery");
    QTest::addColumn<QList<QByteArray>>("onChallengedQuery");
    QTest::addColumn<QStringList>("names"); // of players or rules; empty with an error
    QTest::addColumn<QString>("error");

    // A players reply: the header, kind 'D', a count of 2, then for each player an index byte, a
    // NUL-ended name, and eight zero bytes where the score and the seconds go. That makes 34
    // bytes.
    const QByteArray players = header + "D" + char(2) + char(0) + QByteArray("Alice\0", 6) +
                               QByteArray(8, '\0') + char(1) + QByteArray("Bob\0", 4) + QByteArray(8, '\0');
    // With 34 bytes, cut is 11, so the parts hold bytes 0–10, 11–21 and 22–33; the last part takes
    // any remainder.
    const qsizetype cut = players.size() / 3;
    const QList<QByteArray> inParts{part(3, 0, 3, players.left(cut)), part(3, 1, 3, players.mid(cut, cut)),
                                    part(3, 2, 3, players.mid(2 * cut))};
    const int playersKind = int(ListKind::Players);
    const QList<QByteArray> challenge{header + "A\x0a\x0b\x0c\x0d"};
    QTest::newRow("players") << playersKind << challenge << QList<QByteArray>{players}
                             << QStringList{QStringLiteral("Alice"), QStringLiteral("Bob")} << QString();
    // The server sends all three parts, then part 1 again, then all three once more. The client
    // must finish on the first complete set and pass over every later copy.
    QTest::newRow("players in parts, sent twice")
        << playersKind << challenge << inParts + QList<QByteArray>{inParts[1]} + inParts
        << QStringList{QStringLiteral("Alice"), QStringLiteral("Bob")} << QString();
    // Rules use kind 'E', a two-byte count of one, then a name and a value, each ended by NUL: 2 +
    // 13 + 3 = 18 bytes. The literal is split so that "\0" is not read together with the "20" that
    // follows it as one octal escape.
    QTest::newRow("rules") << int(ListKind::Rules) << challenge
                           << QList<QByteArray>{header + "E" +
                                                QByteArray("\x01\x00mp_timelimit\0"
                                                           "20\0",
                                                           18)}
                           << QStringList{QStringLiteral("mp_timelimit")} << QString();
    // Here the server sends the list straight away, so the client must take it without any
    // challenge round.
    QTest::newRow("answered without a challenge")
        << playersKind << QList<QByteArray>{players} << QList<QByteArray>{}
        << QStringList{QStringLiteral("Alice"), QStringLiteral("Bob")} << QString();
    QTest::newRow("a second challenge")
        << playersKind << challenge << challenge << QStringList{} << QStringLiteral("second challenge");
    QTest::newRow("garbage") << playersKind << challenge << QList<QByteArray>{QByteArray("\x00\x01", 2)}
                             << QStringList{} << QStringLiteral("malformed");
    // Twelve bytes stop before Alice's name gets its closing NUL, so not even the first player is
    // read, which gives "0 of 2".
    QTest::newRow("truncated players") << playersKind << challenge << QList<QByteArray>{players.left(12)}
                                       << QStringList{} << QStringLiteral("ended after 0 of 2");
    QTest::newRow("no answer") << playersKind << challenge << QList<QByteArray>{} << QStringList{}
                               << QStringLiteral("did not answer");
}

void tst_NetClients::lists() {
    QFETCH(int, kind);
    QFETCH(QList<QByteArray>, onQuery);
    QFETCH(QList<QByteArray>, onChallengedQuery);
    QFETCH(QStringList, names);
    QFETCH(QString, error);

    ScriptedServer server;
    server.onQuery = onQuery;
    server.onChallengedQuery = onChallengedQuery;
    ListQuery query(ListKind(kind), server.peer(), 400);
    QSignalSpy players(&query, &ListQuery::playersAnswered);
    QSignalSpy rules(&query, &ListQuery::rulesAnswered);
    QSignalSpy failed(&query, &ListQuery::failed);
    query.ask();
    // The QTRY waits up to five seconds for any of the three signals, and exactly one of them has
    // to fire.
    QTRY_COMPARE_WITH_TIMEOUT(players.size() + rules.size() + failed.size(), 1, 5000);
    // The query must also stop waiting once it has reported an outcome, whichever outcome it was.
    QTRY_VERIFY(!query.isWaiting());

    // Players queries use 'U' and rules queries use 'V'. The first query carries the bare header
    // where a challenge would go.
    const char letter = kind == int(ListKind::Players) ? 'U' : 'V';
    QCOMPARE(server.requests.first(), header + letter + header);
    // Byte 4 follows the header. When it is 'A', the first answer was a challenge, so the second
    // request must repeat the letter with those exact challenge bytes.
    if (onQuery.first().at(4) == 'A')
        QCOMPARE(server.requests.at(1), header + letter + "\x0a\x0b\x0c\x0d");
    if (!error.isEmpty()) {
        QVERIFY2(failed.first().first().toString().contains(error),
                 qPrintable(failed.first().first().toString()));
        return;
    }
    QStringList got;
    if (kind == int(ListKind::Players))
        for (const PlayerInfo& player : players.first().first().value<QList<PlayerInfo>>())
            got << player.name;
    else
        for (const RuleInfo& rule : rules.first().first().value<QList<RuleInfo>>())
            got << rule.name;
    QCOMPARE(got, names);
    // the copies that came after the answer change nothing
    QTest::qWait(100);
    QCOMPARE(players.size() + rules.size() + failed.size(), 1);
}

QTEST_GUILESS_MAIN(tst_NetClients)
#include "tst_NetClients.moc"
