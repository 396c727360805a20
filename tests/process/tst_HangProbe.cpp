// The hang probe against a real UDP responder on loopback, and the replies it reads.
#include "core/net/HangProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace tw;

// Registers InfoReply with Qt's type system so it can be a QTest data column, and so the answered
// spy's stored arguments can be read back with value<InfoReply>().
Q_DECLARE_METATYPE(tw::InfoReply)

namespace {

// Prefix that every reply built in this file starts with. In the "no header" row, three of these
// bytes followed by 'I' read as an empty InfoReply.
const QByteArray header("\xff\xff\xff\xff", 4);

// Builds a current-format info reply: the prefix, 'I', a byte, the server name, the map, the game
// folder and description, two bytes, one char each for players and maxPlayers, then a tail. Each
// literal is given its size so the embedded nulls that end each string are kept. A QByteArray
// built from a bare literal would stop at the first null.
QByteArray sourceInfo(const QByteArray& map, char players, char maxPlayers) {
    return header + 'I' + char(48) + QByteArray("Test server\0", 12) + map + '\0' +
           QByteArray("cstrike\0Counter-Strike\0", 23) + QByteArray("\x0a\x00", 2) + players + maxPlayers +
           QByteArray("\x00"
                      "dlo\x00"
                      "1.0\0",
                      8);
}

// Builds the older format, marked by 'm'. An address and a name come before the map, and the
// player counts follow the description directly. readInfoReply maps both formats to the same
// InfoReply fields, as the first two rows of replies_data show.
QByteArray goldSrcInfo(const QByteArray& map, char players, char maxPlayers) {
    return header + 'm' + QByteArray("127.0.0.1:27015\0Old server\0", 27) + map + '\0' +
           QByteArray("cstrike\0Counter-Strike\0", 23) + players + maxPlayers + char(47);
}

// The challenge the ChallengeFirst responder hands out. It answers with info only once a query
// carries exactly these bytes.
const QByteArray challengeBytes("\x11\x22\x33\x44", 4);

// A server's query port on loopback that answers as told, and remembers what it was sent.
class Responder : public QObject {
public:
    // Silent never replies. Source and GoldSrc answer every query with a fixed info reply.
    // ChallengeFirst gives a challenge until a query echoes challengeBytes. ChallengeAlways
    // answers everything with a fresh challenge.
    enum class Mode { Silent, Source, GoldSrc, ChallengeFirst, ChallengeAlways };
    explicit Responder(Mode mode)
        : m_mode(mode) {
        // Port 0 lets the OS choose a free loopback port, which port() reports for the probe to
        // watch.
        m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        // firstQueryMs counts from here. The probe is made just after the responder, so this time
        // is at least the time since the probe began watching.
        m_clock.start();
        connect(&m_socket, &QUdpSocket::readyRead, this, &Responder::answer);
    }
    quint16 port() const { return m_socket.localPort(); }
    void setMode(Mode mode) { m_mode = mode; }

    // Every datagram received, in arrival order, whether or not it was answered. The tests check
    // this sequence.
    QList<QByteArray> queries;
    // Stays -1 until the first datagram arrives.
    qint64 firstQueryMs = -1; // since the responder was made

private:
    // Drains every pending datagram in one readyRead, because several can queue before the slot
    // runs. Each query is appended before replyTo runs, so ChallengeAlways sees a count that
    // already includes the current query.
    void answer() {
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram query = m_socket.receiveDatagram();
            if (queries.isEmpty())
                firstQueryMs = m_clock.elapsed();
            queries << query.data();
            const QByteArray reply = replyTo(query.data());
            // Silent yields an empty reply, so nothing is sent. makeReply addresses the datagram
            // back to the query's sender.
            if (!reply.isEmpty())
                m_socket.writeDatagram(query.makeReply(reply));
        }
    }
    QByteArray replyTo(const QByteArray& query) const {
        switch (m_mode) {
        case Mode::Silent:
            return {};
        case Mode::Source:
            return sourceInfo("de_dust2", 3, 10);
        case Mode::GoldSrc:
            return goldSrcInfo("cs_office", 0, 16);
        case Mode::ChallengeFirst:
            // Only a query equal to infoQuery(challengeBytes) gets the info reply. A plain query,
            // or one carrying any other challenge, gets challengeBytes, so two queries are needed
            // per answer.
            return query == infoQuery(challengeBytes) ? sourceInfo("de_inferno", 12, 12)
                                                      : header + 'A' + challengeBytes;
        case Mode::ChallengeAlways: // a new challenge for every query, even one that carries the last
            // queries already holds this query, so the first reply uses "10001".right(4) = "0001"
            // and the second "0002". Each query therefore gets a challenge different from the last
            // one.
            return header + 'A' + QByteArray::number(10000 + queries.size()).right(4);
        }
        return {};
    }

    Mode m_mode;
    QUdpSocket m_socket;
    QElapsedTimer m_clock;
};

// Short timings, so that grace, polling and the hung verdict all play out within about a second.
// The tests read them by field name: graceMs, intervalMs and hungAfterMs.
const HangProbeTimings quick{300, 100, 600};

} // namespace

// Lets Responder::Mode be a QTest data column in answersCountAsAlive_data.
Q_DECLARE_METATYPE(Responder::Mode)

class tst_HangProbe : public QObject {
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
    void answersCountAsAlive_data();
    void answersCountAsAlive();
    void silentServerIsHungAfterGraceAndTimeout();
    void serverThatStopsAnsweringIsHung();
    void challengeIsAnsweredOncePerQuery();
    void probeListensOnLoopbackOnly();
};

// Each row pairs a raw datagram with the InfoReply that readInfoReply should produce and the text
// serverStatusText should give. A count of -1 means no counts were read, and an empty status means
// nothing to show.
void tst_HangProbe::replies_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<InfoReply>("expected");
    QTest::addColumn<QString>("status");
    using Kind = InfoReply::Kind;

    QTest::newRow("current format") << sourceInfo("de_dust2", 3, 10)
                                    << InfoReply{Kind::Info, {}, QStringLiteral("de_dust2"), 3, 10}
                                    << QStringLiteral("de_dust2, 3/10 players");
    QTest::newRow("older format") << goldSrcInfo("cs_office", 0, 16)
                                  << InfoReply{Kind::Info, {}, QStringLiteral("cs_office"), 0, 16}
                                  << QStringLiteral("cs_office, 0/16 players");
    // A challenge reply keeps its four bytes, has no map and no counts, and gives no status text.
    QTest::newRow("challenge") << header + 'A' + challengeBytes
                               << InfoReply{Kind::Challenge, challengeBytes, {}, -1, -1} << QString();
    // The reply is cut inside the game folder, so the map is read but both counts stay -1, and the
    // status is just the map name.
    QTest::newRow("info cut after the map: alive, no counts")
        << header + 'I' + char(48) + QByteArray("name\0de_aztec\0cstr", 18)
        << InfoReply{Kind::Info, {}, QStringLiteral("de_aztec"), -1, -1} << QStringLiteral("de_aztec");
    // Still of kind Info, but with no map, because the name's terminator never arrives. The status
    // is empty.
    QTest::newRow("info cut before the map")
        << header + 'I' + char(48) + QByteArray("name") << InfoReply{Kind::Info, {}, {}, -1, -1} << QString();
    // A two-byte challenge, an unrelated reply type, and a short prefix all give a
    // default-constructed InfoReply.
    QTest::newRow("short challenge") << header + 'A' + QByteArray("\x01\x02", 2) << InfoReply{} << QString();
    QTest::newRow("other reply") << header + 'D' + QByteArray(4, '\0') << InfoReply{} << QString();
    QTest::newRow("no header") << QByteArray("\xff\xff\xff"
                                             "I",
                                             4)
                               << InfoReply{} << QString();
}

// Checks parsing and status formatting together on the same reply. The QCOMPARE on InfoReply uses
// its operator==.
void tst_HangProbe::replies() {
    QFETCH(QByteArray, datagram);
    QFETCH(InfoReply, expected);
    QFETCH(QString, status);
    const InfoReply reply = readInfoReply(datagram);
    QCOMPARE(reply, expected);
    QCOMPARE(serverStatusText(reply), status);
}

void tst_HangProbe::answersCountAsAlive_data() {
    QTest::addColumn<Responder::Mode>("mode");
    QTest::addColumn<QString>("map");
    // How many datagrams the responder should see per answer: one when it answers directly, two
    // when each answer needs a challenge round first.
    QTest::addColumn<int>("queriesPerAnswer");

    QTest::newRow("current format") << Responder::Mode::Source << "de_dust2" << 1;
    QTest::newRow("older format") << Responder::Mode::GoldSrc << "cs_office" << 1;
    QTest::newRow("challenge answered") << Responder::Mode::ChallengeFirst << "de_inferno" << 2;
}

void tst_HangProbe::answersCountAsAlive() {
    QFETCH(Responder::Mode, mode);
    QFETCH(QString, map);
    QFETCH(int, queriesPerAnswer);

    Responder server(mode);
    HangProbe probe(quick);
    QSignalSpy answered(&probe, &HangProbe::answered);
    QSignalSpy hung(&probe, &HangProbe::hung);
    // The probe is made before watch, so the spies see every signal from the first query on.
    probe.watch(server.port());

    // answers keep it alive well past the hung time
    QTRY_VERIFY_WITH_TIMEOUT(answered.size() >= 8, 10000);
    QVERIFY(hung.isEmpty());
    QVERIFY(probe.isWatching());
    // The answered signal's first argument is the InfoReply, so the map shows which responder
    // reply was parsed.
    QCOMPARE(answered.first().first().value<InfoReply>().map, map);
    // The first query is always the plain one with no challenge. Under ChallengeFirst the second
    // one echoes challengeBytes.
    QCOMPARE(server.queries.first(), infoQuery());
    if (queriesPerAnswer == 2)
        QCOMPARE(server.queries.at(1), infoQuery(challengeBytes));
    // "At least" rather than equal, because a query may already have been sent whose answer was
    // not yet counted.
    QVERIFY(server.queries.size() >= answered.size() * queriesPerAnswer);
}

void tst_HangProbe::silentServerIsHungAfterGraceAndTimeout() {
    Responder server(Responder::Mode::Silent);
    HangProbe probe(quick);
    QSignalSpy hung(&probe, &HangProbe::hung);
    QElapsedTimer clock;
    clock.start();
    probe.watch(server.port());

    // Waits for exactly one hung signal. hungAtMs is then measured from just before watch, so it
    // includes the grace period.
    QTRY_COMPARE_WITH_TIMEOUT(hung.size(), 1, 10000);
    const qint64 hungAtMs = clock.elapsed();
    // not one query during the grace period, and hung no earlier than grace + hung time
    QVERIFY(!server.queries.isEmpty());
    QVERIFY2(server.firstQueryMs >= quick.graceMs, qPrintable(QString::number(server.firstQueryMs)));
    QVERIFY2(hungAtMs >= quick.graceMs + quick.hungAfterMs, qPrintable(QString::number(hungAtMs)));
    // A hung verdict ends the watch by itself, without a call from the test.
    QVERIFY(!probe.isWatching());
    // once hung the probe is quiet until the next start
    const qsizetype queries = server.queries.size();
    // Three intervals would be long enough for three more queries if the probe were still polling.
    QTest::qWait(3 * quick.intervalMs);
    QCOMPARE(server.queries.size(), queries);
    QCOMPARE(hung.size(), 1);
}

void tst_HangProbe::serverThatStopsAnsweringIsHung() {
    Responder server(Responder::Mode::Source);
    HangProbe probe(quick);
    QSignalSpy answered(&probe, &HangProbe::answered);
    QSignalSpy hung(&probe, &HangProbe::hung);
    probe.watch(server.port());
    QTRY_VERIFY_WITH_TIMEOUT(answered.size() >= 3, 10000);

    // The responder keeps its port and only stops replying, so the probe sees the same socket fall
    // silent.
    server.setMode(Responder::Mode::Silent);
    QElapsedTimer silence;
    silence.start();
    // silence starts after at least three answers, so a hung verdict here comes from the hung time
    // alone, not from the grace period.
    QTRY_COMPARE_WITH_TIMEOUT(hung.size(), 1, 10000);
    // the last answer may have been on its way when the server fell silent
    QVERIFY(silence.elapsed() >= quick.hungAfterMs - quick.intervalMs);

    // a new start begins a new grace period and watching again
    server.setMode(Responder::Mode::Source);
    // watch is called again on the same probe after hung, which restarts grace and polling.
    probe.watch(server.port());
    const qsizetype before = answered.size();
    QTRY_VERIFY_WITH_TIMEOUT(answered.size() > before, 10000);
    // The restarted watch gets answers and adds no second hung signal.
    QCOMPARE(hung.size(), 1);
}

// A server (or anyone on its port) that answers every query with another challenge gets one query
// back per query, not an endless exchange.
void tst_HangProbe::challengeIsAnsweredOncePerQuery() {
    // Every reply is a challenge, so no info ever arrives, and the probe must report hung.
    Responder server(Responder::Mode::ChallengeAlways);
    HangProbe probe(quick);
    QSignalSpy hung(&probe, &HangProbe::hung);
    probe.watch(server.port());
    QTRY_COMPARE_WITH_TIMEOUT(hung.size(), 1, 10000);

    // plain counts the queries without a challenge. The loop checks that every challenged query
    // comes directly after a plain one, so a challenge is never answered with another challenged
    // query.
    qsizetype plain = 0;
    for (qsizetype i = 0; i < server.queries.size(); ++i) {
        const bool challenged = server.queries.at(i) != infoQuery();
        plain += challenged ? 0 : 1;
        // each query sent back with a challenge follows a plain one
        QVERIFY2(!challenged || (i > 0 && server.queries.at(i - 1) == infoQuery()),
                 qPrintable(QString::number(i)));
    }
    // At least two plain queries show that polling went on after challenges were answered.
    QVERIFY(plain >= 2);
    // Each challenged query follows a plain one, so there can be at most one challenged query per
    // plain query, which bounds the total at twice plain.
    QVERIFY2(server.queries.size() <= 2 * plain, qPrintable(QString::number(server.queries.size())));
}

#ifndef Q_OS_WIN
namespace {
// The local addresses (hex, as /proc/net shows them: "0100007F:6987") of this process's UDP sockets.
QStringList udpSocketsOfThisProcess() {
    // Collects the inode numbers of this process's sockets from /proc/self/fd links of the form
    // "socket:[inode]". mid(8, size - 9) strips the eight-character prefix and the closing
    // bracket, so "socket:[12345]" gives "12345".
    QSet<QByteArray> inodes;
    for (const QString& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        // readlink does not add a terminator, so its returned size is used directly. A failure
        // returns -1, which becomes an empty array that matches nothing.
        char target[128] = {};
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        const ssize_t size = ::readlink(link.constData(), target, sizeof target - 1);
        const QByteArray socket(target, size > 0 ? size : 0);
        if (socket.startsWith("socket:["))
            inodes.insert(socket.mid(8, socket.size() - 9));
    }
    QStringList addresses;
    // Both tables are read because a socket bound to an IPv4-mapped IPv6 address is listed in
    // udp6. mid(1) skips each table's header line.
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n').mid(1)) {
            // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
            const QList<QByteArray> fields = line.simplified().split(' ');
            // After simplified(), field 1 is the local address and field 9 the inode. Short lines,
            // such as the trailing empty one, are skipped.
            if (fields.size() > 9 && inodes.contains(fields.at(9)))
                addresses << QString::fromLatin1(fields.at(1));
        }
    }
    return addresses;
}
} // namespace
#endif

void tst_HangProbe::probeListensOnLoopbackOnly() {
#ifdef Q_OS_WIN
    // The checks below depend on /proc, which does not exist on Windows.
    QSKIP("reads the sockets from /proc");
#else
    Responder server(Responder::Mode::Source);
    HangProbe probe(quick);
    QSignalSpy answered(&probe, &HangProbe::answered);
    probe.watch(server.port());
    // Waiting for an answer guarantees that both the responder's socket and the probe's socket are
    // bound before /proc is read.
    QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), 10000);

    // the responder's socket and the probe's, both on 127.0.0.1 (IPv4, or IPv4 in IPv6)
    const QStringList sockets = udpSocketsOfThisProcess();
    // Exactly two sockets are expected, the responder's and the probe's. Any other UDP socket in
    // this process would fail this check.
    QCOMPARE(sockets.size(), 2);
    for (const QString& address : sockets)
        QVERIFY2(address.startsWith(QStringLiteral("0100007F:")) ||
                     address.startsWith(QStringLiteral("0000000000000000FFFF00000100007F:")),
                 qPrintable(sockets.join(u' ')));
#endif
}

QTEST_GUILESS_MAIN(tst_HangProbe)
#include "tst_HangProbe.moc"
