#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tw {

// The datagrams of a server's replies put back together. A reply too long for one datagram comes
// in parts, each FE FF FF FF, a 4-byte id, and one byte with the part's number (high nibble) and the
// count of parts (low nibble), then its share of the reply; the whole reply starts FF FF FF FF like
// a one-datagram reply. Parts may come in any order and more than once.
class SplitReplies {
public:
    struct Result {
        enum class Kind {
            Whole,     // `reply` is a whole reply
            Pending,   // a part was kept; the rest is awaited (or the part was a copy of one kept)
            Malformed, // nothing was kept; `problem` says what was wrong
        };
        Kind kind = Kind::Pending;
        QByteArray reply;
        QString problem;
    };

    // How many replies in parts are awaited at once; a new one beyond them pushes out the oldest.
    static constexpr qsizetype maxPending = 4;

    // Takes one datagram.
    Result add(const QByteArray& datagram);

private:
    struct Parts {
        qint32 id = 0;
        int count = 0;
        QList<QByteArray> parts; // empty where not yet received
    };
    QList<Parts> m_pending;       // oldest first
    QList<qint32> m_recentWholes; // ids put together lately: their copies are passed over
};

} // namespace tw
