/*
 * Runs one list query over UDP as a small state machine driven by datagrams and a single-shot
 * timer. ask binds the socket and sends the query. readDatagrams filters datagrams by sender,
 * joins split parts in m_parts, answers one challenge by sending the query again with it, and ends
 * the question either by emitting the matching list or through fail. m_waiting is the state each
 * step checks: once it is false, later datagrams from the server are skipped.
 */
#include "core/net/ListQuery.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace tw {

ListQuery::ListQuery(ListKind kind, ServerPeer server, int answerMs, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_server(std::move(server))
    , m_socket(new QUdpSocket(this)) {
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(answerMs);
    // The timer is restarted when a challenge is sent back, so each step gets the full answer
    // time. With 3000 ms the message reads "3 s".
    connect(&m_answerTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("The server at %1 did not answer the %2 query within %3 s.")
                 .arg(m_server.text(), what())
                 .arg(m_answerTimer.interval() / 1000.0));
    });
    connect(m_socket, &QUdpSocket::readyRead, this, &ListQuery::readDatagrams);
}

ListQuery::~ListQuery() = default;

QString ListQuery::what() const {
    return m_kind == ListKind::Players ? QStringLiteral("players") : QStringLiteral("rules");
}

void ListQuery::ask() {
    if (!m_server.bindFor(*m_socket)) {
        fail(QStringLiteral("No UDP socket for the %1 query: %2").arg(what(), m_socket->errorString()));
        return;
    }
    // Clearing the flags lets a new ask take a fresh challenge and note one stray datagram again.
    m_waiting = true;
    m_challengeSent = false;
    m_toldDropped = false;
    m_socket->writeDatagram(listQuery(m_kind), m_server.address, m_server.port);
    m_answerTimer.start();
}

void ListQuery::fail(const QString& error) {
    m_waiting = false;
    m_answerTimer.stop();
    emit failed(error);
}

void ListQuery::readDatagrams() {
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!m_server.sent(datagram)) {
            if (m_waiting && !m_toldDropped)
                emit note(droppedDatagramText(datagram, m_server));
            // Only the first datagram from elsewhere is noted per question. The flag is set even
            // when nothing is awaited, and ask clears it.
            m_toldDropped = true;
            continue;
        }
        if (!m_waiting)
            continue; // a late or second copy of an answer already taken
        const SplitReplies::Result whole = m_parts.add(datagram.data());
        if (whole.kind == SplitReplies::Result::Kind::Malformed) {
            fail(QStringLiteral("The %1 answer was malformed: %2.").arg(what(), whole.problem));
            // After fail, m_waiting is false, so any datagrams left in this loop are skipped.
            continue;
        }
        if (whole.kind == SplitReplies::Result::Kind::Pending)
            continue;
        const ListReply reply = readListReply(whole.reply);
        switch (reply.kind) {
        case ListReply::Kind::Challenge:
            // Only one challenge is answered per question; a second one ends the question instead
            // of looping.
            if (m_challengeSent) {
                fail(QStringLiteral("The server answered the %1 query with a second challenge.").arg(what()));
                break;
            }
            m_challengeSent = true;
            m_socket->writeDatagram(listQuery(m_kind, reply.challenge), m_server.address, m_server.port);
            m_answerTimer.start();
            break;
        case ListReply::Kind::Players:
        case ListReply::Kind::Rules:
            // A player list for a rules question, or the reverse, is ignored, and the answer timer
            // keeps running.
            if ((reply.kind == ListReply::Kind::Players) != (m_kind == ListKind::Players))
                break; // not the answer to this question
            m_waiting = false;
            m_answerTimer.stop();
            if (m_kind == ListKind::Players)
                emit playersAnswered(reply.players);
            else
                emit rulesAnswered(reply.rules);
            break;
        case ListReply::Kind::Malformed:
            fail(QStringLiteral("The %1 answer was malformed: %2.").arg(what(), reply.problem));
            break;
        case ListReply::Kind::Other:
            break;
        }
    }
}

} // namespace tw
