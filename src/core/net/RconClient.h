#pragma once

#include "core/net/ServerPeer.h"
#include "core/net/SplitReplies.h"

#include <QObject>
#include <QQueue>
#include <QTimer>

class QUdpSocket;

namespace tw {

// A reply has no end marker: it is whole once no datagram of it came for this long.
inline constexpr int rconQuietMs = 150;
// No answer to the challenge or to the command for this long is an error.
inline constexpr int rconAnswerMs = 3000;

struct RconTimings {
    int quietMs = rconQuietMs;
    int answerMs = rconAnswerMs;
};

// The remote console of one server run, with the password that run read at its start.
//
// Each command asks for a challenge and sends itself with it (RconPackets.h); its reply is the text
// of every datagram that comes until the server has been quiet for quietMs. Commands sent while one
// runs wait their turn. Only the server's own address and port are heard.
//
// Servers ban an address after a few wrong passwords, so a refused password is never tried again:
// once the server has answered "Bad rcon_password." (or that this address is banned), every later
// command fails at once and nothing more is sent. A new run makes a new client.
class RconClient final : public QObject {
    Q_OBJECT
public:
    RconClient(ServerPeer server, QByteArray password, RconTimings timings = {}, QObject* parent = nullptr);
    ~RconClient() override;

    // Sends `command`; replied or failed tells its end. A command that cannot be sent fails at once.
    void send(const QString& command);
    // True once the server refused this client's password or address.
    bool refused() const { return !m_refusal.isEmpty(); }
    // The local port the client talks from (0 before the first command).
    quint16 localPort() const;

signals:
    void replied(const QString& command, const QString& reply);
    // `error` is one line for the console; it never holds the password.
    void failed(const QString& command, const QString& error);
    // Something heard along the way that did not end the command (a datagram from elsewhere).
    void note(const QString& text);

private:
    enum class Stage { Idle, Challenge, Reply };
    void sendNext();
    void readDatagrams();
    void take(const QByteArray& whole);
    void finish();
    void fail(const QString& error);
    QString scrubbed(QString text) const;

    ServerPeer m_server;
    QByteArray m_password;
    QUdpSocket* m_socket = nullptr;
    QTimer m_answerTimer;
    QTimer m_quietTimer;
    SplitReplies m_parts;
    QQueue<QString> m_waiting;
    Stage m_stage = Stage::Idle;
    QString m_command;
    QString m_reply;
    QString m_refusal; // why every later command fails, once the server refused
    bool m_toldDropped = false;
};

} // namespace tw
