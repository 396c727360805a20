#pragma once

#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

class QLocalSocket;

namespace tw {

// The control socket of a Half-Life folder's supervisor: a local socket that only the user can
// reach, named after the folder (ControlNames.h). A client sends one JSON object on one line, such
// as {"command":"status"}; the server answers with the handler's object on one line and closes.
// - Linux: the socket file lies in the user's private runtime folder, and a peer whose user id (as
//   the kernel tells it) is not this process's own is dropped unheard, root's included: root reaches
//   a user's supervisor through that user (sudo -u, systemctl), and one rule leaves nothing to weigh.
//   Windows: the pipe's access list admits this user alone.
// - A request line longer than maxRequestBytes, or one that does not come within idleTimeoutMs of
//   the connection, drops the peer. A line that is not one JSON object is answered with
//   {"ok":false,"error":...} and never reaches the handler. One request a connection; a peer that has
//   not taken its answer within idleTimeoutMs of the connection is cut off.
class ControlServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QJsonObject(const QJsonObject& request)>;
    // Hands over the answer to a request taken for later.
    using Answer = std::function<void(const QJsonObject& reply)>;
    // A request that needs time (one that waits for the game server) may be taken for later: the
    // handler returns true and calls `answer` once it knows, within idleTimeoutMs of the connection.
    // Returns false for a request it leaves to the handler.
    using LaterHandler = std::function<bool(const QJsonObject& request, const Answer& answer)>;

    static constexpr qint64 maxRequestBytes = 64 * 1024;
    static constexpr int idleTimeoutMs = 10000;

    ControlServer(QString halfLifeFolder, Handler handler, QObject* parent = nullptr);
    // Requests the later handler takes are answered when it says.
    void setLaterHandler(LaterHandler handler) { m_later = std::move(handler); }
    ~ControlServer() override;

    // Listens on the folder's socket. A socket file left by a supervisor that has ended is removed
    // first; a socket on which another supervisor still answers is left alone and listen fails.
    bool listen();
    bool isListening() const;
    // Why listen failed.
    QString errorString() const;
    // The name listened on (a full socket path on Linux, a pipe name on Windows); empty when there
    // is no private runtime folder.
    QString socketName() const;

signals:
    // A connection was dropped before its request was handled; `why` says what it did wrong.
    void peerRefused(const QString& why);

private:
    void takeConnections();
    void readRequest(QLocalSocket* peer);
    void drop(QLocalSocket* peer, const QString& why);

    QString m_socketName;
    Handler m_handler;
    LaterHandler m_later;
    QLocalServer m_server;
    QString m_error;
};

} // namespace tw
