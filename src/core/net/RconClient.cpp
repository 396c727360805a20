/*
 * Sends rcon commands one at a time through a queue and a three-stage cycle. send enqueues.
 * sendNext, when Idle, takes the next command, asks for a challenge and moves to Challenge. take
 * then sends the command with the challenge and moves to Reply, collecting text parts until
 * m_quietTimer runs out, and finish reports the result. fail and finish both return to Idle and
 * call sendNext, so the queue keeps draining after any outcome. A bad password or a ban stores
 * m_refusal, which fails every later command without sending it.
 */
#include "core/net/RconClient.h"

#include "core/net/RconPackets.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace tw {

RconClient::RconClient(ServerPeer server, QByteArray password, RconTimings timings, QObject* parent)
    : QObject(parent)
    , m_server(std::move(server))
    , m_password(std::move(password))
    , m_socket(new QUdpSocket(this)) {
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(timings.answerMs);
    m_quietTimer.setSingleShot(true);
    // a coarse timer may fire up to 5 % early: a reply is never cut short of its quiet time
    m_quietTimer.setTimerType(Qt::PreciseTimer);
    m_answerTimer.setTimerType(Qt::PreciseTimer);
    m_quietTimer.setInterval(timings.quietMs);
    // The answer timer is restarted at each step but stopped once reply text arrives. From then
    // on, the quiet timer alone decides when the reply is complete.
    connect(&m_answerTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("No answer from the server at %1 within %2 s.")
                 .arg(m_server.text())
                 .arg(m_answerTimer.interval() / 1000.0));
    });
    connect(&m_quietTimer, &QTimer::timeout, this, &RconClient::finish);
    connect(m_socket, &QUdpSocket::readyRead, this, &RconClient::readDatagrams);
}

RconClient::~RconClient() = default;

quint16 RconClient::localPort() const {
    return m_socket->localPort();
}

void RconClient::send(const QString& command) {
    m_waiting.enqueue(command);
    if (m_stage == Stage::Idle)
        sendNext();
}

void RconClient::sendNext() {
    // A refused command emits failed and the loop moves on. For example, three queued commands
    // after a ban all fail in this one call, and nothing is sent.
    while (m_stage == Stage::Idle && !m_waiting.isEmpty()) {
        m_command = m_waiting.dequeue();
        m_reply.clear();
        m_toldDropped = false;
        // A stored refusal comes before rconRefusal's own check of the password and the command.
        QString refusal = m_refusal.isEmpty() ? rconRefusal(m_password, m_command) : m_refusal;
        if (refusal.isEmpty() && !m_server.bindFor(*m_socket))
            refusal = QStringLiteral("No UDP socket for rcon: %1").arg(m_socket->errorString());
        if (!refusal.isEmpty()) {
            emit failed(m_command, refusal);
            continue;
        }
        m_stage = Stage::Challenge;
        m_socket->writeDatagram(rconChallengeRequest(), m_server.address, m_server.port);
        m_answerTimer.start();
    }
}

void RconClient::readDatagrams() {
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!m_server.sent(datagram)) {
            if (m_stage != Stage::Idle && !m_toldDropped)
                emit note(droppedDatagramText(datagram, m_server));
            m_toldDropped = true;
            continue;
        }
        if (m_stage == Stage::Idle)
            continue; // late: the command it belonged to has ended
        const SplitReplies::Result whole = m_parts.add(datagram.data());
        if (whole.kind == SplitReplies::Result::Kind::Malformed)
            fail(QStringLiteral("The server's answer was malformed: %1.").arg(whole.problem));
        else if (whole.kind == SplitReplies::Result::Kind::Whole)
            take(whole.reply);
    }
}

void RconClient::take(const QByteArray& whole) {
    // While awaiting a challenge, a text reply whose verdict is Banned goes straight to finish,
    // which stores the ban refusal. Any other non-challenge answer fails the command.
    if (m_stage == Stage::Challenge) {
        if (const std::optional<QByteArray> challenge = readRconChallenge(whole)) {
            m_stage = Stage::Reply;
            m_socket->writeDatagram(rconCommand(*challenge, m_password, m_command), m_server.address,
                                    m_server.port);
            m_answerTimer.start();
        } else if (const std::optional<QString> text = readRconText(whole);
                   text && rconVerdict(*text) == RconVerdict::Banned) {
            m_reply = *text;
            finish();
        } else {
            fail(QStringLiteral("The server's answer to the challenge request was malformed (%1 bytes).")
                     .arg(whole.size()));
        }
        return;
    }
    // Each text part is appended to m_reply.
    const std::optional<QString> text = readRconText(whole);
    if (!text) {
        fail(QStringLiteral("The server's answer was malformed (%1 bytes, not a console reply).")
                 .arg(whole.size()));
        return;
    }
    m_answerTimer.stop();
    m_reply += *text;
    // Every part restarts the quiet time, so the reply counts as complete only once quietMs passes
    // with no further text.
    m_quietTimer.start();
}

void RconClient::finish() {
    m_answerTimer.stop();
    m_quietTimer.stop();
    // The command and reply are copied before the stage changes, and the verdict is read from the
    // scrubbed reply.
    const QString command = m_command;
    const QString reply = scrubbed(m_reply);
    m_stage = Stage::Idle;
    switch (rconVerdict(reply)) {
    case RconVerdict::BadPassword:
        m_refusal = QStringLiteral("The server refused the rcon password of this run; nothing more is sent "
                                   "with it. Set rcon_password in server.cfg; it applies from the server's "
                                   "next start.");
        emit failed(command, QStringLiteral("Bad rcon_password: the server refused the rcon password. "
                                            "Nothing more is sent with it (the server bans an address "
                                            "after a few wrong passwords)."));
        break;
    case RconVerdict::Banned:
        m_refusal = QStringLiteral("The server has banned this address; nothing more is sent to it.");
        emit failed(command, QStringLiteral("You have been banned from this server: the server refuses "
                                            "rcon from this address."));
        break;
    // A bad challenge stores no refusal, so later commands are still sent.
    case RconVerdict::BadChallenge:
        emit failed(command, QStringLiteral("The server refused the challenge it gave (Bad challenge.)."));
        break;
    case RconVerdict::Reply:
        emit replied(command, reply);
        break;
    }
    // The stage is already Idle while the signals run, so a command sent from a connected slot
    // starts at once. This call then finds the stage busy, or carries on with the queue.
    sendNext();
}

void RconClient::fail(const QString& error) {
    m_answerTimer.stop();
    m_quietTimer.stop();
    m_stage = Stage::Idle;
    emit failed(m_command, error);
    sendNext();
}

// Each occurrence of the password in the text is replaced with asterisks; an empty password is
// skipped.
QString RconClient::scrubbed(QString text) const {
    // a server may say its password back (the rcon_password variable's value): it is not shown
    if (!m_password.isEmpty())
        text.replace(QString::fromUtf8(m_password), QStringLiteral("********"));
    return text;
}

} // namespace tw
