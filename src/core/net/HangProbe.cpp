#include "core/net/HangProbe.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace tw {

HangProbe::HangProbe(HangProbeTimings timings, QObject* parent)
    : QObject(parent)
    , m_timings(timings)
    , m_socket(new QUdpSocket(this))
    , m_grace(new QTimer(this))
    , m_interval(new QTimer(this))
    , m_deadline(new QTimer(this)) {
    // a coarse timer may fire up to 5 % early: never ask during the grace time, never call a server
    // hung before its time is up
    m_grace->setTimerType(Qt::PreciseTimer);
    m_deadline->setTimerType(Qt::PreciseTimer);
    m_grace->setSingleShot(true);
    m_grace->setInterval(m_timings.graceMs);
    m_interval->setInterval(m_timings.intervalMs);
    m_deadline->setSingleShot(true);
    m_deadline->setInterval(m_timings.hungAfterMs);
    connect(m_grace, &QTimer::timeout, this, [this] {
        m_deadline->start();
        m_interval->start();
        send();
    });
    connect(m_interval, &QTimer::timeout, this, [this] { send(); });
    connect(m_deadline, &QTimer::timeout, this, &HangProbe::becomeHung);
    connect(m_socket, &QUdpSocket::readyRead, this, &HangProbe::readReplies);
}

HangProbe::~HangProbe() = default;

void HangProbe::watch(quint16 port) {
    stop();
    m_port = port;
    m_grace->start();
}

void HangProbe::stop() {
    m_grace->stop();
    m_interval->stop();
    m_deadline->stop();
}

bool HangProbe::isWatching() const {
    return m_grace->isActive() || m_interval->isActive();
}

void HangProbe::becomeHung() {
    stop();
    emit hung();
}

void HangProbe::send(const QByteArray& challenge) {
    // a new query may be answered with one challenge; the query sent back with it is its last
    m_challengeAnswered = !challenge.isEmpty();
    // bound to the loopback address before the first query, so nothing outside can reach it
    if (m_socket->state() != QAbstractSocket::BoundState &&
        !m_socket->bind(QHostAddress(QHostAddress::LocalHost), 0))
        return;
    m_socket->writeDatagram(infoQuery(challenge), QHostAddress(QHostAddress::LocalHost), m_port);
}

void HangProbe::readReplies() {
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        // only the watched server speaks for itself, and only while it is watched after the grace
        if (!m_interval->isActive() || datagram.senderPort() != m_port ||
            !datagram.senderAddress().isLoopback())
            continue;
        const InfoReply reply = readInfoReply(datagram.data());
        if (reply.kind == InfoReply::Kind::Challenge) {
            if (!m_challengeAnswered)
                send(reply.challenge);
        } else if (reply.kind == InfoReply::Kind::Info) {
            m_deadline->start();
            emit answered(reply);
        }
    }
}

} // namespace tw
