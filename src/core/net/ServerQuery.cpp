/*
 * Builds the info query and reads its replies into an InfoReply whose kind stays Other for any
 * datagram it does not recognise. readInfoReply walks the fields in order with a ByteCursor and
 * keeps only the map and player counts. serverStatusText turns that result into a short line.
 */
#include "core/net/ServerQuery.h"

#include "core/net/ByteCursor.h"

namespace tw {

namespace {

const QByteArray header("\xff\xff\xff\xff", 4);

} // namespace

QByteArray infoQuery(const QByteArray& challenge) {
    // The explicit length of 20 takes the literal's bytes without a terminator; the NUL is added
    // next, then the challenge, which is empty on a first query.
    return header + QByteArray("TSource Engine Query", 20) + '\0' + challenge;
}

InfoReply readInfoReply(const QByteArray& datagram) {
    InfoReply reply;
    if (datagram.size() < 5 || !datagram.startsWith(header))
        return reply;
    const char type = datagram[4];
    ByteCursor fields(datagram, 5);
    if (type == 'A') {
        // A challenge needs 4 bytes after the type byte; a shorter one stays Other.
        if (datagram.size() >= 9) {
            reply.kind = InfoReply::Kind::Challenge;
            reply.challenge = datagram.mid(5, 4);
        }
        return reply;
    }
    if (type == 'I') { // protocol, name, map, folder, game, app id (2 bytes), players, max
        reply.kind = InfoReply::Kind::Info;
        // The two formats differ only in their first field and in the 2 bytes before the counts;
        // skipping them lines up the shared fields.
        fields.byte();
    } else if (type == 'm') { // address, name, map, folder, game, players, max
        reply.kind = InfoReply::Kind::Info;
        fields.text();
    } else {
        return reply;
    }
    // Name skipped, map read, folder and game skipped.
    fields.text();
    const std::optional<QByteArray> map = fields.text();
    fields.text();
    fields.text();
    if (type == 'I')
        fields.skip(2);
    const std::optional<int> players = fields.byte();
    const std::optional<int> maxPlayers = fields.byte();
    // The map is kept even when the counts are missing. The counts are set only when both were
    // read, so players stays -1 and serverStatusText shows the map alone.
    if (map)
        reply.map = QString::fromUtf8(*map);
    if (players && maxPlayers) {
        reply.players = *players;
        reply.maxPlayers = *maxPlayers;
    }
    return reply;
}

QString serverStatusText(const InfoReply& reply) {
    if (reply.map.isEmpty())
        return {};
    if (reply.players < 0)
        return reply.map;
    return QStringLiteral("%1, %2/%3 players").arg(reply.map).arg(reply.players).arg(reply.maxPlayers);
}

} // namespace tw
