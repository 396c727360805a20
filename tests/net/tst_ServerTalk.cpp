// Talking to a running server as supervision does: the password a run started with, read from
// server.cfg as the server reads it; an edit while it runs told and not used; commands by rcon to a
// server on loopback; no server, no command.
#include "core/net/RconPackets.h"
#include "core/servercfg/RconPassword.h"
#include "core/supervision/CommandHistory.h"
#include "core/supervision/ServerTalk.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace tw;

namespace {

// Four 0xFF bytes that the fake server puts before every datagram it sends. The commands the tests
// expect carry the same prefix.
const QByteArray header("\xff\xff\xff\xff", 4);

// A server on loopback that gives challenge 7 and answers every command "ok", keeping them.
class RconServer : public QObject {
public:
    // Binding to port 0 lets the system pick a free loopback port, which port() hands to beginRun.
    // Only datagrams equal to rconChallengeRequest() get the challenge line. Every other datagram
    // is recorded in commands and answered, player queries included, and that is how
    // listsAreAskedForOnlyWhileFollowed can count them.
    RconServer() {
        m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = m_socket.receiveDatagram();
                if (request.data() == rconChallengeRequest()) {
                    // makeReply sends the answer back to whichever socket asked. The challenge 7
                    // given here shows up again in the expected command "rcon 7 ...".
                    m_socket.writeDatagram(request.makeReply(header + "challenge rcon 7\n"));
                } else {
                    commands << request.data();
                    // The test expects this reply to reach the send callback as the text "ok\n".
                    m_socket.writeDatagram(request.makeReply(header + "lok\n"));
                }
            }
        });
    }
    quint16 port() const { return m_socket.localPort(); }
    // The raw datagrams in the order they arrived, header included, so the tests compare them
    // against header plus text.
    QList<QByteArray> commands;

private:
    QUdpSocket m_socket;
};

// QSaveFile writes to a temporary file, and commit() puts it in place, so the file is replaced
// whole as an editor's save would replace it. A failing QVERIFY here leaves only this helper, and
// the calling test goes on with a recorded failure.
void replaceFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each recorded emission of note has the note's text as its first argument. The function is true
// as soon as any such text contains piece.
bool saidSomething(const QSignalSpy& notes, const QString& piece) {
    for (const QList<QVariant>& note : notes)
        if (note.first().toString().contains(piece))
            return true;
    return false;
}

} // namespace

class tst_ServerTalk : public QObject {
    Q_OBJECT
private slots:
    void passwordAsTheServerReadsIt_data();
    void passwordAsTheServerReadsIt();
    void aPasswordEditedWhileRunningWaitsForTheNextStart();
    void rconOffAndNoServerSendNothing();
    void listsAreAskedForOnlyWhileFollowed();
    void historyIsKeptPerFolder();
};

// Each row pairs server.cfg bytes with what rconPasswordIn must return, and an empty array means
// no password. The rows cover CR LF lines, a leading //, quotes that keep blanks, only the first
// word when unquoted, a // with no space before it, the later line overriding, "" clearing, and
// names that merely contain rcon_password.
void tst_ServerTalk::passwordAsTheServerReadsIt_data() {
    QTest::addColumn<QByteArray>("serverCfg");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("the launcher's line")
        << QByteArray("hostname \"x\"\r\nrcon_password abc\r\nsv_password \r\n") << QByteArray("abc");
    QTest::newRow("commented out") << QByteArray("//rcon_password abc\r\n") << QByteArray();
    QTest::newRow("quoted, with blanks") << QByteArray("rcon_password \"a b c\"\n") << QByteArray("a b c");
    QTest::newRow("first word, then a comment")
        << QByteArray("  rcon_password abc def // note\n") << QByteArray("abc");
    QTest::newRow("a comment right after") << QByteArray("rcon_password abc// note\n") << QByteArray("abc");
    QTest::newRow("the last line wins")
        << QByteArray("rcon_password one\nrcon_password two\n") << QByteArray("two");
    QTest::newRow("set empty") << QByteArray("rcon_password one\nrcon_password \"\"\n") << QByteArray();
    QTest::newRow("another variable")
        << QByteArray("rcon_passwordx abc\nsv_rcon_password abc\n") << QByteArray();
    QTest::newRow("none") << QByteArray("hostname x\n") << QByteArray();
}

void tst_ServerTalk::passwordAsTheServerReadsIt() {
    QFETCH(QByteArray, serverCfg);
    QFETCH(QByteArray, password);
    QCOMPARE(rconPasswordIn(serverCfg), password);
}

void tst_ServerTalk::aPasswordEditedWhileRunningWaitsForTheNextStart() {
    QTemporaryDir folder;
    const QString serverCfg = folder.filePath(QStringLiteral("server.cfg"));
    replaceFile(serverCfg, "rcon_password first-pw\r\n");
    RconServer server;
    ServerTalk talk;
    QSignalSpy notes(&talk, &ServerTalk::note);
    QSignalSpy replies(&talk, &ServerTalk::replied);
    // The password is read once, here, from the file as it was at the start. The path given next
    // lets a later edit be noticed, as the note awaited below shows.
    talk.beginRun(server.port(), rconPasswordOfFile(serverCfg), serverCfg, platform::noHandle);

    // the operator saves a new password while the server runs (the file is replaced whole)
    replaceFile(serverCfg, "rcon_password second-pw\r\n");
    // QTRY polls while processing events, so the file change can be seen and noted within the 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(saidSomething(notes, QStringLiteral("applies from its next start")), 5000);

    QString answer;
    // On failure the text is prefixed, so the QCOMPARE below shows why the send failed instead of
    // a bare mismatch.
    talk.send(QStringLiteral("say hi"), [&answer](bool answered, const QString& text) {
        answer = answered ? text : QStringLiteral("failed: ") + text;
    });
    QTRY_COMPARE_WITH_TIMEOUT(answer, QStringLiteral("ok\n"), 5000);
    // Exactly one command arrived, with challenge 7 and the password from the start, not
    // second-pw.
    QCOMPARE(server.commands, QList<QByteArray>{header + "rcon 7 \"first-pw\" say hi\n"});
    // The sent command is also echoed as a note, prefixed with "> ".
    QVERIFY(saidSomething(notes, QStringLiteral("> say hi")));
    QCOMPARE(replies.size(), 1);

    // told once, not at every save
    replaceFile(serverCfg, "rcon_password third-pw\r\n");
    // This is a fixed wait because the check is that nothing more arrives. Then exactly one "next
    // start" note must have been made over both edits.
    QTest::qWait(300);
    qsizetype told = 0;
    for (const QList<QVariant>& note : notes)
        told += note.first().toString().contains(QStringLiteral("next start")) ? 1 : 0;
    QCOMPARE(told, 1);
    // "-pw" is common to all three passwords, so no note may carry any password text.
    for (const QList<QVariant>& note : notes)
        QVERIFY(!note.first().toString().contains(QStringLiteral("-pw")));
}

// The order is: send before any run, a run with no password, then a send after endRun. Each send
// must fail with its reason, and the server must receive nothing throughout.
void tst_ServerTalk::rconOffAndNoServerSendNothing() {
    RconServer server;
    ServerTalk talk;
    QSignalSpy notes(&talk, &ServerTalk::note);
    QString why;
    const auto keep = [&why](bool, const QString& text) { why = text; };

    talk.send(QStringLiteral("status"), keep);
    QVERIFY2(why.contains(QStringLiteral("No server is running")), qPrintable(why));

    // An empty password and no server.cfg path: the run has rcon off.
    talk.beginRun(server.port(), QByteArray(), QString(), platform::noHandle);
    QVERIFY(saidSomething(notes, rconOffText())); // said at the start, with how to set one
    talk.send(QStringLiteral("status"), keep);
    QCOMPARE(why, rconOffText());

    talk.endRun();
    talk.send(QStringLiteral("status"), keep);
    QVERIFY2(why.contains(QStringLiteral("No server is running")), qPrintable(why));
    // This short wait lets any datagram that had been sent arrive before commands is checked for
    // emptiness.
    QTest::qWait(100);
    QVERIFY(server.commands.isEmpty());
}

// Nobody shows the players: nothing asks the server for them (a headless supervisor stays quiet);
// while the Players window follows them, they are asked for at each interval.
void tst_ServerTalk::listsAreAskedForOnlyWhileFollowed() {
    RconServer server;
    const auto playerQueries = [&server] {
        return server.commands.count(header + "U" + header); // A2S_PLAYER with the challenge asked for
    };
    ServerTalkTimings timings;
    // 50 ms keeps the waits short. Six intervals, 300 ms, with no query shows that nothing is
    // asked before followLists(true).
    timings.listIntervalMs = 50;
    ServerTalk talk(timings);
    talk.beginRun(server.port(), QByteArray("pw"), QString(), platform::noHandle);
    QTest::qWait(6 * timings.listIntervalMs);
    QCOMPARE(playerQueries(), 0);

    talk.followLists(true);
    // At least two queries shows the asking repeats, not just a single one.
    QTRY_VERIFY_WITH_TIMEOUT(playerQueries() >= 2, 30000);

    talk.followLists(false);
    // Once in-flight queries have settled, the count is taken and must not grow over six more
    // intervals.
    QTest::qWait(2 * timings.listIntervalMs); // what was already on its way comes in
    const qsizetype asked = playerQueries();
    QTest::qWait(6 * timings.listIntervalMs);
    QCOMPARE(playerQueries(), asked);
}

// Fifty-five distinct commands are added, "say 1" to "say 55". The first kept is "say 6", so the
// expected maxEntries is 50, the oldest five having dropped out.
void tst_ServerTalk::historyIsKeptPerFolder() {
    QTemporaryDir storage;
    CommandHistory history(storage.path());
    history.setHalfLifeFolder(QStringLiteral("/srv/one"));
    for (int i = 1; i <= 55; ++i)
        history.add(QStringLiteral("say %1").arg(i));
    history.add(QStringLiteral("say 55"));               // a repeat of the newest is kept once
    history.add(QStringLiteral("rcon_password secret")); // never kept
    QCOMPARE(history.entries().size(), CommandHistory::maxEntries);
    QCOMPARE(history.entries().first(), QStringLiteral("say 6"));
    QCOMPARE(history.entries().last(), QStringLiteral("say 55"));
    // older() steps back from the newest entry and newer() steps forward. One step past the newest
    // gives an empty string, and a further step gives nullopt.
    QCOMPARE(history.older(), std::optional<QString>(QStringLiteral("say 55")));
    QCOMPARE(history.older(), std::optional<QString>(QStringLiteral("say 54")));
    QCOMPARE(history.newer(), std::optional<QString>(QStringLiteral("say 55")));
    QCOMPARE(history.newer(), std::optional<QString>(QString()));
    QCOMPARE(history.newer(), std::nullopt);

    // another folder has its own; the first comes back from its file
    history.setHalfLifeFolder(QStringLiteral("/srv/two"));
    QVERIFY(history.entries().isEmpty());
    QCOMPARE(history.older(), std::nullopt);
    // A second history on the same storage reloads /srv/one from its file, with the same 50
    // entries. The file must not contain the refused password command.
    CommandHistory again(storage.path());
    again.setHalfLifeFolder(QStringLiteral("/srv/one"));
    QCOMPARE(again.entries().size(), CommandHistory::maxEntries);
    QCOMPARE(again.entries().last(), QStringLiteral("say 55"));
    QVERIFY(!readAll(again.filePath()).contains("secret"));
}

// This gives a QCoreApplication event loop, which the sockets, timers and QTRY waits need, without
// a GUI.
QTEST_GUILESS_MAIN(tst_ServerTalk)
#include "tst_ServerTalk.moc"
