#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tw {

// The player list (A2S_PLAYER) and the rules (A2S_RULES) queries and their replies, as sent over
// UDP. A query is FF FF FF FF, 'U' (players) or 'V' (rules) and a 4-byte challenge: FF FF FF FF
// asks for one, answered FF FF FF FF 'A' and the challenge to send back. The answer is
// FF FF FF FF 'D', a count byte, then per player an index byte, a name, an int32 score and a float
// of seconds connected; or FF FF FF FF 'E', an int16 count, then a name and a value per rule.

enum class ListKind { Players, Rules };

struct PlayerInfo {
    QString name;
    int score = 0;
    double seconds = 0; // connected for
    bool operator==(const PlayerInfo&) const = default;
};

struct RuleInfo {
    QString name;
    QString value;
    bool operator==(const RuleInfo&) const = default;
};

inline const QByteArray noChallenge("\xff\xff\xff\xff", 4);

QByteArray listQuery(ListKind kind, const QByteArray& challenge = noChallenge);

struct ListReply {
    enum class Kind { Challenge, Players, Rules, Malformed, Other };
    Kind kind = Kind::Other;
    QByteArray challenge; // Challenge
    QList<PlayerInfo> players;
    QList<RuleInfo> rules;
    QString problem; // Malformed: what is wrong with it

    bool operator==(const ListReply&) const = default;
};

// Reads a whole reply (SplitReplies puts one together from its parts). A reply of another kind is
// Other; one that ends before its count of entries is read, Malformed.
ListReply readListReply(const QByteArray& reply);

} // namespace tw
