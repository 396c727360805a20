#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tw {

// The server info query (A2S_INFO) and its answers, as sent over UDP.

// FF FF FF FF 'T' "Source Engine Query" NUL, followed by the challenge when the server asked for one.
QByteArray infoQuery(const QByteArray& challenge = {});

// What a reply says.
struct InfoReply {
    enum class Kind { Info, Challenge, Other };
    Kind kind = Kind::Other;
    QByteArray challenge; // the 4 bytes to send back (Challenge)
    QString map;          // Info, when the reply is complete enough
    int players = -1;     // -1: not in the reply
    int maxPlayers = -1;

    bool operator==(const InfoReply&) const = default;
};

// Reads a reply: 0x49 (current format) and 0x6D (older format) are info, 0x41 a challenge.
InfoReply readInfoReply(const QByteArray& datagram);

// A short status for the uptime area, e.g. "de_dust2, 3/10 players"; empty without a map.
QString serverStatusText(const InfoReply& reply);

} // namespace tw
