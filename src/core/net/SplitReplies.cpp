/*
 * Puts split replies back together. add passes a one-datagram reply straight through and files
 * each part under its id until every number of its count has come. It then joins the parts in
 * number order and checks that the result starts like a whole reply. At most maxPending sets wait
 * at once, the oldest pushed out first. The ids of recent joins are remembered, so late copies of
 * their parts are passed over rather than starting a new set.
 */
#include "core/net/SplitReplies.h"

#include "core/net/ByteCursor.h"

#include <algorithm>

namespace tw {

namespace {

const QByteArray wholeHeader("\xff\xff\xff\xff", 4);
const QByteArray partHeader("\xfe\xff\xff\xff", 4);
constexpr qsizetype partPrefix = 9; // header, id, number and count

SplitReplies::Result malformed(const QString& problem) {
    return {SplitReplies::Result::Kind::Malformed, {}, problem};
}

} // namespace

SplitReplies::Result SplitReplies::add(const QByteArray& datagram) {
    if (datagram.startsWith(wholeHeader)) {
        // The 4-byte header alone has no type byte.
        if (datagram.size() < 5)
            return malformed(QStringLiteral("a reply of %1 bytes holds no answer").arg(datagram.size()));
        return {Result::Kind::Whole, datagram, {}};
    }
    if (!datagram.startsWith(partHeader))
        return malformed(
            QStringLiteral("a datagram of %1 bytes is not a server's reply").arg(datagram.size()));
    // A part needs at least one byte after its 9-byte prefix. This makes the id and numbering
    // reads below succeed, and it keeps a share from being empty, which would read as not yet
    // received.
    if (datagram.size() <= partPrefix)
        return malformed(QStringLiteral("a part of a reply was cut short (%1 bytes)").arg(datagram.size()));

    ByteCursor fields(datagram, partHeader.size());
    const qint32 id = *fields.int32();
    const int numbering = *fields.byte();
    // E.g. a numbering byte of 0x13 gives number 1 and count 3: the second of three parts.
    const int number = numbering >> 4;
    const int count = numbering & 0x0f;
    // A count below 2 is no split. A number at or past the count would fall outside the parts
    // list.
    if (count < 2 || number >= count)
        return malformed(QStringLiteral("a part of a reply is numbered %1 of %2").arg(number + 1).arg(count));
    if (m_recentWholes.contains(id))
        return {}; // a copy of a part of a reply already put together

    auto parts =
        std::find_if(m_pending.begin(), m_pending.end(), [id](const Parts& p) { return p.id == id; });
    if (parts == m_pending.end()) {
        // With four sets already waiting, the oldest and its parts are dropped.
        if (m_pending.size() == maxPending)
            m_pending.removeFirst();
        m_pending.append({id, count, QList<QByteArray>(count)});
        parts = m_pending.end() - 1;
    } else if (parts->count != count) {
        // A disagreeing count throws away the whole set, including the parts kept so far.
        m_pending.erase(parts);
        return malformed(QStringLiteral("the parts of one reply disagree on their count"));
    }
    // A copy of a part overwrites its slot with the same share.
    parts->parts[number] = datagram.mid(partPrefix);
    if (std::any_of(parts->parts.cbegin(), parts->parts.cend(),
                    [](const QByteArray& p) { return p.isEmpty(); }))
        return {};

    const QByteArray reply = parts->parts.join();
    m_pending.erase(parts);
    // The id is remembered before the check below, so copies of a reply that turned out malformed
    // are passed over too.
    m_recentWholes.append(id);
    if (m_recentWholes.size() > maxPending)
        m_recentWholes.removeFirst();
    if (!reply.startsWith(wholeHeader) || reply.size() < 5)
        return malformed(
            QStringLiteral("a reply put together from %1 parts does not start as a reply").arg(count));
    return {Result::Kind::Whole, reply, {}};
}

} // namespace tw
