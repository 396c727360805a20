#pragma once

#include "core/control/ControlClient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

class QLocalSocket;

namespace tw {

// One request to the supervisor of a Half-Life folder, as both clients make it: the socket's name,
// the request's line, how the answer is read from what came, and the sentence each failure says.
// The blocking client waits on the socket itself; ControlRequest is driven by its signals.
class ControlCall {
public:
    ControlCall(const QString& halfLifeFolder, const QJsonObject& request, std::chrono::milliseconds timeout);

    // Connects `socket` to the supervisor's socket, with room for the longest answer taken. A failure
    // when there is no socket to connect to (no private runtime folder).
    std::optional<ControlExchange> connect(QLocalSocket& socket) const;
    // The request as it is sent: one JSON object on one line.
    const QByteArray& requestLine() const { return m_line; }
    // Why `socket` did not connect.
    ControlExchange notConnected(const QLocalSocket& socket) const;
    // No whole answer within the time given.
    ControlExchange timedOut() const;
    // The outcome as far as `socket` tells it now: the answer once a line is there, or a failure
    // once the line is too long or the connection has ended without one; nothing while it may still
    // come.
    std::optional<ControlExchange> outcome(QLocalSocket& socket) const;

private:
    ControlExchange failed(ControlFailure failure, const QString& error) const;

    QString m_folder; // as the operator writes it
    QString m_socketName;
    QByteArray m_line;
    std::chrono::milliseconds m_timeout;
};

} // namespace tw
