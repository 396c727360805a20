#include "core/control/ControlServer.h"

#include "core/control/ControlClient.h"
#include "core/control/ControlNames.h"
#include "platform/LocalControl.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace tw {

namespace {

// Empty when the peer runs as this process's user; otherwise why it is refused.
QString foreignUser(QLocalSocket& peer) {
    const std::optional<long> own = platform::ownUserId();
    if (!own)
        return {}; // no user ids to compare: the pipe's access list admitted the peer
    const std::optional<long> user = platform::peerUserId(peer.socketDescriptor());
    if (!user)
        return QStringLiteral("a control connection whose user cannot be told was refused");
    if (*user != *own)
        return QStringLiteral("a control connection of user %1 was refused").arg(*user);
    return {};
}

// set on a connection whose request is answered later
constexpr char answerLaterProperty[] = "tarnwickAnswerLater";

QByteArray line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

ControlServer::ControlServer(QString halfLifeFolder, Handler handler, QObject* parent)
    : QObject(parent)
    , m_socketName(controlSocketName(runtimeFolder(), halfLifeFolder))
    , m_handler(std::move(handler)) {
    connect(&m_server, &QLocalServer::newConnection, this, &ControlServer::takeConnections);
}

ControlServer::~ControlServer() = default;

bool ControlServer::listen() {
    if (m_server.isListening())
        return true;
    if (m_socketName.isEmpty()) {
        m_error = QStringLiteral("There is no private runtime folder for Tarnwick's control socket.");
        return false;
    }
    if (controlSocketAccepts(m_socketName)) {
        m_error =
            QStringLiteral("Another supervisor listens on %1.").arg(QDir::toNativeSeparators(m_socketName));
        return false;
    }
    QLocalServer::removeServer(m_socketName); // left by a supervisor that ended without closing it
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_socketName)) {
        m_error = m_server.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

bool ControlServer::isListening() const {
    return m_server.isListening();
}

QString ControlServer::errorString() const {
    return m_error;
}

QString ControlServer::socketName() const {
    return m_socketName;
}

void ControlServer::takeConnections() {
    while (QLocalSocket* peer = m_server.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (const QString why = foreignUser(*peer); !why.isEmpty()) {
            drop(peer, why);
            continue;
        }
        // the socket reads no further than one request line may reach
        peer->setReadBufferSize(maxRequestBytes + 1);
        QTimer::singleShot(idleTimeoutMs, peer, [this, peer] {
            if (peer->state() == QLocalSocket::ConnectedState)
                drop(peer,
                     peer->property(answerLaterProperty).toBool()
                         ? QStringLiteral("a control request found no answer in time and was dropped")
                         : QStringLiteral("a control connection sent no request in time and was dropped"));
            else
                peer->abort(); // answered, but the peer does not take the answer
        });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readRequest(peer); });
        readRequest(peer);
    }
}

void ControlServer::readRequest(QLocalSocket* peer) {
    if (peer->state() != QLocalSocket::ConnectedState)
        return;
    const QString tooLong =
        QStringLiteral("a control request longer than %1 bytes was dropped").arg(maxRequestBytes);
    if (!peer->canReadLine()) {
        if (peer->bytesAvailable() > maxRequestBytes)
            drop(peer, tooLong);
        return;
    }
    // The socket may have read beyond its read buffer's size (Windows' pipes do): the line's end
    // must lie within the first maxRequestBytes + 1 bytes all the same.
    const QByteArray request = peer->readLine(maxRequestBytes + 1);
    if (!request.endsWith('\n')) {
        drop(peer, tooLong);
        return;
    }
    // one request a connection: what comes after it is not read
    disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
    const QJsonDocument document = QJsonDocument::fromJson(request);
    const QPointer<QLocalSocket> waiting(peer);
    const Answer later = [waiting](const QJsonObject& reply) {
        if (!waiting || waiting->state() != QLocalSocket::ConnectedState)
            return; // the peer gave up waiting
        waiting->write(line(reply));
        waiting->disconnectFromServer();
    };
    if (document.isObject() && m_later && m_later(document.object(), later)) {
        peer->setProperty(answerLaterProperty, true);
        return;
    }
    const QJsonObject reply =
        document.isObject()
            ? m_handler(document.object())
            : QJsonObject{{QStringLiteral("ok"), false},
                          {QStringLiteral("error"), QStringLiteral("The request is not one JSON object.")}};
    peer->write(line(reply));
    peer->disconnectFromServer(); // once the answer is written
}

void ControlServer::drop(QLocalSocket* peer, const QString& why) {
    disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
    peer->abort();
    peer->deleteLater();
    emit peerRefused(why);
}

} // namespace tw
