/*
 * Builds list queries and parses their replies. readListReply checks the four FF bytes and
 * dispatches on the fifth. 'A' yields the four-byte challenge, while 'D' and 'E' go to readPlayers
 * and readRules, which walk the fields with a ByteCursor from offset 5. Anything else is Other.
 */
#include "core/net/ListReplies.h"

#include "core/net/ByteCursor.h"

namespace tw {

namespace {

const QByteArray header("\xff\xff\xff\xff", 4);

ListReply malformed(const QString& problem) {
    ListReply reply;
    reply.kind = ListReply::Kind::Malformed;
    reply.problem = problem;
    return reply;
}

ListReply readPlayers(const QByteArray& bytes) {
    ByteCursor fields(bytes, 5);
    const std::optional<int> count = fields.byte();
    ListReply reply;
    reply.kind = ListReply::Kind::Players;
    // A player's fields are read back to back, and only the last is checked. This is enough,
    // because once a read fails every later one fails too, so a present seconds value means the
    // name and score are present. The index byte is read and dropped.
    for (int i = 0; count && i < *count; ++i) {
        fields.byte();
        const std::optional<QByteArray> name = fields.text();
        const std::optional<qint32> score = fields.int32();
        const std::optional<float> seconds = fields.float32();
        if (!seconds)
            break;
        reply.players.append({QString::fromUtf8(*name), *score, *seconds});
    }
    // A missing count byte or a cut player clears ok. For example, count 3 with two whole players
    // and then a cut reads "ended after 2 of 3 players". Bytes after the last entry are not
    // checked.
    if (!fields.ok())
        return malformed(QStringLiteral("the player list ended after %1 of %2 players")
                             .arg(reply.players.size())
                             .arg(count.value_or(0)));
    return reply;
}

ListReply readRules(const QByteArray& bytes) {
    ByteCursor fields(bytes, 5);
    const std::optional<qint16> count = fields.int16();
    ListReply reply;
    reply.kind = ListReply::Kind::Rules;
    // A negative int16 count runs the loop zero times and is then flagged below. A count of -1
    // reads "ended after 0 of -1 rules".
    for (int i = 0; count && i < *count; ++i) {
        const std::optional<QByteArray> name = fields.text();
        const std::optional<QByteArray> value = fields.text();
        if (!value)
            break;
        reply.rules.append({QString::fromUtf8(*name), QString::fromUtf8(*value)});
    }
    if (!fields.ok() || (count && *count < 0))
        return malformed(QStringLiteral("the rules ended after %1 of %2 rules")
                             .arg(reply.rules.size())
                             .arg(count.value_or(0)));
    return reply;
}

} // namespace

QByteArray listQuery(ListKind kind, const QByteArray& challenge) {
    // With the default challenge the query is 9 bytes ending FF FF FF FF, which asks for a
    // challenge.
    return header + (kind == ListKind::Players ? 'U' : 'V') + challenge;
}

ListReply readListReply(const QByteArray& reply) {
    // A default ListReply has kind Other.
    if (reply.size() < 5 || !reply.startsWith(header))
        return {};
    switch (reply[4]) {
    case 'A': {
        // A challenge needs 4 bytes after the 5-byte header, and bytes beyond those are ignored. A
        // 7-byte reply reads "a challenge of 2 bytes was cut short".
        if (reply.size() < 9)
            return malformed(QStringLiteral("a challenge of %1 bytes was cut short").arg(reply.size() - 5));
        ListReply challenge;
        challenge.kind = ListReply::Kind::Challenge;
        challenge.challenge = reply.mid(5, 4);
        return challenge;
    }
    case 'D':
        return readPlayers(reply);
    case 'E':
        return readRules(reply);
    default:
        return {};
    }
}

} // namespace tw
