// The byte layouts of the server queries and the remote console: replies in parts, player lists,
// rules, rcon challenges and texts, and the players of a status reply, as tables of small fixtures.
#include "core/net/ListReplies.h"
#include "core/net/RconPackets.h"
#include "core/net/SplitReplies.h"
#include "core/net/StatusPlayers.h"

#include <QTest>
#include <QtEndian>
#include <cstring>

using namespace tw;

namespace {

// These are the four bytes that begin every unsplit reply built below.
const QByteArray header("\xff\xff\xff\xff", 4);

// Writes the value as four little-endian bytes, so int32(1) gives 01 00 00 00.
QByteArray int32(qint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Copies the float's bits into an integer with memcpy, which avoids reading one type through a
// pointer to another, and then writes them the same way int32 does.
QByteArray float32(float value) {
    qint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return int32(bits);
}

// FE FF FF FF, the id, number and count, then the part's bytes
QByteArray part(qint32 id, int number, int count, const QByteArray& bytes) {
    // The byte after the id packs the number over the count, so part 2 of 3 gives 0x23. Both
    // values must be below 16 to fit.
    return QByteArray("\xfe\xff\xff\xff", 4) + int32(id) + char((number << 4) | count) + bytes;
}

// One player as the list reader expects it: an index byte, the name, a NUL, the score as a
// four-byte integer, and the seconds as a four-byte float.
QByteArray player(int index, const QByteArray& name, qint32 score, float seconds) {
    return char(index) + name + '\0' + int32(score) + float32(seconds);
}

// Three players: long enough to be cut into parts below.
const QByteArray threePlayers = header + 'D' + char(3) + player(0, "Alice", 12, 61.5f) +
                                player(1, "Bob", -1, 5.0f) + player(2, "Carol \"C\"", 0, 3600.0f);
// These are the values the three players above must read back as, with the seconds widened to
// double.
const QList<PlayerInfo> threePlayersRead = {{QStringLiteral("Alice"), 12, 61.5},
                                            {QStringLiteral("Bob"), -1, 5.0},
                                            {QStringLiteral("Carol \"C\""), 0, 3600.0}};

// The part size rounds up, so count parts always cover the reply. threePlayers has 53 bytes, and
// in 3 parts that gives a size of 18 and parts of 18, 18 and 17 bytes.
QList<QByteArray> cutInto(const QByteArray& reply, int count, qint32 id) {
    QList<QByteArray> parts;
    const qsizetype size = (reply.size() + count - 1) / count;
    for (int i = 0; i < count; ++i)
        parts << part(id, i, count, reply.mid(i * size, size));
    return parts;
}

using Kind = SplitReplies::Result::Kind;

} // namespace

// This declaration is needed so that ListReply can be a QTest column and be fetched by value.
Q_DECLARE_METATYPE(tw::ListReply)

class tst_NetPackets : public QObject {
    Q_OBJECT
private slots:
    void splitReplies_data();
    void splitReplies();
    void listReplies_data();
    void listReplies();
    void rconChallenge_data();
    void rconChallenge();
    void rconText_data();
    void rconText();
    void rconRefusal_data();
    void rconRefusal();
    void statusPlayers();
};

// kinds lists, for each datagram added in order, the Result kind add must return. whole is the
// reply from the last Whole result, or empty if there was none.
void tst_NetPackets::splitReplies_data() {
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QList<int>>("kinds"); // of each add
    QTest::addColumn<QByteArray>("whole"); // the last whole reply

    const QList<QByteArray> three = cutInto(threePlayers, 3, 77);
    const int whole = int(Kind::Whole);
    const int pending = int(Kind::Pending);
    const int bad = int(Kind::Malformed);
    QTest::newRow("one datagram") << QList<QByteArray>{threePlayers} << QList<int>{whole} << threePlayers;
    QTest::newRow("three parts in order") << three << QList<int>{pending, pending, whole} << threePlayers;
    QTest::newRow("three parts out of order") << QList<QByteArray>{three[2], three[0], three[1]}
                                              << QList<int>{pending, pending, whole} << threePlayers;
    // A repeated part stays Pending and does not complete the reply. After the reply is whole, a
    // late copy of part 1 starts a new pending set instead of giving a second Whole.
    QTest::newRow("a part twice, then a copy of the whole reply's part")
        << QList<QByteArray>{three[0], three[0], three[1], three[2], three[1]}
        << QList<int>{pending, pending, pending, whole, pending} << threePlayers;
    // Ids 77 and 78 are tracked separately. Id 78 completes on its part 0, the fourth datagram,
    // and id 77 completes on its own last part.
    QTest::newRow("two replies' parts interleaved")
        << QList<QByteArray>{three[0], part(78, 1, 2, "x"), three[1], part(78, 0, 2, header + "lA"), three[2]}
        << QList<int>{pending, pending, pending, whole, whole} << threePlayers;
    QTest::newRow("garbage") << QList<QByteArray>{QByteArray("hello world")} << QList<int>{bad}
                             << QByteArray();
    QTest::newRow("a header and nothing else")
        << QList<QByteArray>{header} << QList<int>{bad} << QByteArray();
    // Seven bytes stop inside the nine-byte prefix (four fixed bytes, four of id, one of number
    // and count).
    QTest::newRow("a part cut inside its prefix")
        << QList<QByteArray>{part(1, 0, 2, {}).left(7)} << QList<int>{bad} << QByteArray();
    QTest::newRow("a part with no bytes")
        << QList<QByteArray>{part(1, 0, 2, {})} << QList<int>{bad} << QByteArray();
    // Numbers run from 0 to count − 1, so part 2 of 2 is out of range.
    QTest::newRow("number beyond count")
        << QList<QByteArray>{part(1, 2, 2, "x")} << QList<int>{bad} << QByteArray();
    // A reply with a count of one should not have been split, so it is rejected.
    QTest::newRow("a count of one") << QList<QByteArray>{part(1, 0, 1, header + "lA")} << QList<int>{bad}
                                    << QByteArray();
    // The first part is accepted while it is pending, and the second is rejected because its count
    // disagrees with the one already recorded.
    QTest::newRow("parts disagree on the count")
        << QList<QByteArray>{part(5, 0, 2, header), part(5, 1, 3, "l")} << QList<int>{pending, bad}
        << QByteArray();
    // Both parts are accepted, but once joined they give "abcd", which has no header, so the
    // completing add reports Malformed.
    QTest::newRow("parts that do not make a reply")
        << QList<QByteArray>{part(6, 0, 2, "ab"), part(6, 1, 2, "cd")} << QList<int>{pending, bad}
        << QByteArray();
}

void tst_NetPackets::splitReplies() {
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(QList<int>, kinds);
    QFETCH(QByteArray, whole);
    SplitReplies replies;
    QByteArray last;
    for (qsizetype i = 0; i < datagrams.size(); ++i) {
        const SplitReplies::Result result = replies.add(datagrams[i]);
        QCOMPARE(int(result.kind), kinds[i]);
        // A problem text must be present exactly when the kind is Malformed.
        QCOMPARE(result.problem.isEmpty(), result.kind != Kind::Malformed);
        if (result.kind == Kind::Whole)
            last = result.reply;
    }
    QCOMPARE(last, whole);
}

void tst_NetPackets::listReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<ListReply>("expected");
    using K = ListReply::Kind;

    // The ListReply fields are, in order: kind, challenge bytes, players, rules, and the problem
    // text.
    ListReply challenge{K::Challenge, "\x01\x02\x03\x04", {}, {}, {}};
    QTest::newRow("challenge") << header + "A\x01\x02\x03\x04" << challenge;
    QTest::newRow("three players") << threePlayers << ListReply{K::Players, {}, threePlayersRead, {}, {}};
    QTest::newRow("no players") << header + "D" + char(0) << ListReply{K::Players, {}, {}, {}, {}};
    // A two-byte count of two, then two name/value pairs of 13 + 3 + 11 + 4 = 31 bytes. The
    // literal is split wherever a NUL is followed by a digit, so that no octal escape forms.
    QTest::newRow("rules") << header + "E" + QByteArray("\x02\x00", 2) +
                                  QByteArray("mp_timelimit\0"
                                             "20\0sv_gravity\0"
                                             "800\0",
                                             31)
                           << ListReply{K::Rules,
                                        {},
                                        {},
                                        {{QStringLiteral("mp_timelimit"), QStringLiteral("20")},
                                         {QStringLiteral("sv_gravity"), QStringLiteral("800")}},
                                        {}};
    const auto malformed = [](const char* problem) {
        return ListReply{K::Malformed, {}, {}, {}, QString::fromLatin1(problem)};
    };
    // Dropping the last six bytes removes Carol's four seconds bytes and half her score, so two of
    // the three players are read.
    QTest::newRow("players cut inside a score") << threePlayers.left(threePlayers.size() - 6)
                                                << malformed("the player list ended after 2 of 3 players");
    QTest::newRow("players without a count")
        << header + "D" << malformed("the player list ended after 0 of 0 players");
    // "a"/"b" makes one whole rule. "c" is then followed by "d" with no closing NUL, so only 1 of
    // 2 rules is read.
    QTest::newRow("rules cut inside a value")
        << header + "E" + QByteArray("\x02\x00", 2) + QByteArray("a\0b\0c\0d", 7)
        << malformed("the rules ended after 1 of 2 rules");
    QTest::newRow("challenge cut short")
        << header + "A\x01\x02" << malformed("a challenge of 2 bytes was cut short");
    // This reply and the garbage below compare equal to a default-constructed ListReply, unlike
    // the Malformed rows, which carry a problem text.
    QTest::newRow("another kind") << header + "I\x30" << ListReply{};
    QTest::newRow("garbage") << QByteArray("\x01\x02\x03\x04\x05\x06", 6) << ListReply{};
}

void tst_NetPackets::listReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(ListReply, expected);
    QCOMPARE(readListReply(reply), expected);
}

void tst_NetPackets::rconChallenge_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QByteArray>("challenge"); // empty: none read

    QTest::newRow("with a newline") << header + "challenge rcon 1234567890\n" << QByteArray("1234567890");
    // The explicit length keeps the trailing NUL, which the literal would otherwise drop. The
    // challenge is still read as 42.
    QTest::newRow("with a NUL") << header + QByteArray("challenge rcon 42\n\0", 19) << QByteArray("42");
    QTest::newRow("no number") << header + "challenge rcon \n" << QByteArray();
    // A challenge must be digits only, so 12ab yields no challenge at all.
    QTest::newRow("not a number") << header + "challenge rcon 12ab\n" << QByteArray();
    QTest::newRow("a text reply") << header + "lBad rcon_password.\n" << QByteArray();
    QTest::newRow("no header") << QByteArray("challenge rcon 12\n") << QByteArray();
}

void tst_NetPackets::rconChallenge() {
    QFETCH(QByteArray, datagram);
    QFETCH(QByteArray, challenge);
    QCOMPARE(readRconChallenge(datagram).value_or(QByteArray()), challenge);
}

void tst_NetPackets::rconText_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("isText");
    QTest::addColumn<QString>("text");
    // verdict is judged from the text column alone, so a row with no text gets the verdict of an
    // empty string, which is Reply.
    QTest::addColumn<int>("verdict");

    QTest::newRow("reply") << header + "lmap de_dust2\n"
                           << true << QStringLiteral("map de_dust2\n") << int(RconVerdict::Reply);
    QTest::newRow("reply ended by NUL")
        << header + QByteArray("lok\n\0", 5) << true << QStringLiteral("ok\n") << int(RconVerdict::Reply);
    QTest::newRow("empty reply") << header + "l" << true << QString() << int(RconVerdict::Reply);
    QTest::newRow("bad password") << header + "lBad rcon_password.\n"
                                  << true << QStringLiteral("Bad rcon_password.\n")
                                  << int(RconVerdict::BadPassword);
    QTest::newRow("banned") << header + "lYou have been banned from this server.\n"
                            << true << QStringLiteral("You have been banned from this server.\n")
                            << int(RconVerdict::Banned);
    QTest::newRow("bad challenge") << header + "lBad challenge.\n"
                                   << true << QStringLiteral("Bad challenge.\n")
                                   << int(RconVerdict::BadChallenge);
    QTest::newRow("another kind") << header + "A\x01\x02\x03\x04" << false << QString()
                                  << int(RconVerdict::Reply);
    // With only three header bytes, the 'l' sits where the fourth header byte should be, so
    // nothing is read as text.
    QTest::newRow("truncated header")
        << QByteArray("\xff\xff\xffl", 4) << false << QString() << int(RconVerdict::Reply);
}

void tst_NetPackets::rconText() {
    QFETCH(QByteArray, datagram);
    QFETCH(bool, isText);
    QFETCH(QString, text);
    QFETCH(int, verdict);
    const std::optional<QString> read = readRconText(datagram);
    QCOMPARE(read.has_value(), isText);
    QCOMPARE(read.value_or(QString()), text);
    QCOMPARE(int(rconVerdict(text)), verdict);
}

// A refusal is an empty string when the command may be sent. Otherwise it is the message
// explaining why it may not.
void tst_NetPackets::rconRefusal_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("refused");

    QTest::newRow("plain") << QByteArray("s3cret") << QStringLiteral("changelevel de_dust2") << false;
    QTest::newRow("quoted argument") << QByteArray("s3cret") << QStringLiteral("say \"hello all\"") << false;
    QTest::newRow("no password") << QByteArray() << QStringLiteral("status") << true;
    QTest::newRow("quote in the password") << QByteArray("a\"b") << QStringLiteral("status") << true;
    QTest::newRow("newline in the password") << QByteArray("a\nb") << QStringLiteral("status") << true;
    QTest::newRow("two lines") << QByteArray("s3cret") << QStringLiteral("status\nquit") << true;
    QTest::newRow("blank command") << QByteArray("s3cret") << QStringLiteral("  ") << true;
}

void tst_NetPackets::rconRefusal() {
    QFETCH(QByteArray, password);
    QFETCH(QString, command);
    QFETCH(bool, refused);
    const QString refusal = tw::rconRefusal(password, command);
    QCOMPARE(!refusal.isEmpty(), refused);
    // A refusal message must never contain the password.
    if (!password.isEmpty())
        QVERIFY(!refusal.contains(QString::fromUtf8(password)));
    if (!refused)
        QCOMPARE(rconCommand("99", password, command),
                 header + "rcon 99 \"" + password + "\" " + command.toUtf8() + '\n');
}

// Only lines with '#' and a numeric slot count as players, so the column heading line and the "#
// x" line are skipped. The slot may follow '#' with or without a space. A name can contain quotes.
// A bot row has no address, so its address is empty.
void tst_NetPackets::statusPlayers() {
    const QString reply =
        QStringLiteral("hostname:  Tarnwick stand-in\n"
                       "version :  48/1.1.2.7/Stdio 8684 secure  (10)\n"
                       "tcp/ip  :  127.0.0.1:27015\n"
                       "map     :  de_dust2 at: 0 x, 0 y, 0 z\n"
                       "players :  3 active (16 max)\n"
                       "\n"
                       "#      name userid uniqueid frag time ping loss adr\n"
                       "# 1 \"Alice\"   101 STEAM_0:1:234 12  1:01   50    0 127.0.0.1:27005\n"
                       "# 2 \"say \"hi\" 7\"  7 BOT   0 10:00:02    0    0\n"
                       "#10 \"Bob\" 1234 STEAM_0:0:9 -1 0:05 20 3 192.168.1.5:27005\n"
                       "# x \"not a player\" 5 BOT 0 1:00 0 0\n"
                       "3 users\n");
    const QList<StatusPlayer> expected = {
        {101, QStringLiteral("Alice"), QStringLiteral("STEAM_0:1:234"), 12, QStringLiteral("1:01"),
         QStringLiteral("127.0.0.1:27005")},
        {7, QStringLiteral("say \"hi\" 7"), QStringLiteral("BOT"), 0, QStringLiteral("10:00:02"), QString()},
        {1234, QStringLiteral("Bob"), QStringLiteral("STEAM_0:0:9"), -1, QStringLiteral("0:05"),
         QStringLiteral("192.168.1.5:27005")},
    };
    QCOMPARE(readStatusPlayers(reply), expected);
    // kick takes the user id after '#', and the whole argument is quoted.
    QCOMPARE(kickCommand(101), QStringLiteral("kick \"#101\""));
    // banid takes the minutes first, then the user id after '#', then "kick".
    QCOMPARE(banCommand(7, 30), QStringLiteral("banid 30 #7 kick"));
}

QTEST_GUILESS_MAIN(tst_NetPackets)
#include "tst_NetPackets.moc"
