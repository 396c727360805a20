/*
 * Holds the parts of one control request that the blocking and the signal-driven clients share,
 * and turns socket states into ControlExchange outcomes. The socket name and the request line are
 * made once, at construction. connect starts the connection, and outcome is then called whenever
 * data or a disconnect arrives, until it returns a value. Each failure sentence names the folder
 * as the operator wrote it.
 */
#include "core/control/ControlCall.h"

#include "core/control/ControlNames.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocalSocket>

namespace tw {

// The request becomes compact JSON plus a newline, so the supervisor can read it as exactly one
// line.
ControlCall::ControlCall(const QString& halfLifeFolder, const QJsonObject& request,
                         std::chrono::milliseconds timeout)
    : m_folder(QDir::toNativeSeparators(halfLifeFolder))
    , m_socketName(controlSocketName(runtimeFolder(), halfLifeFolder))
    , m_line(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n')
    , m_timeout(timeout) {}

ControlExchange ControlCall::failed(ControlFailure failure, const QString& error) const {
    return {failure, {}, error};
}

std::optional<ControlExchange> ControlCall::connect(QLocalSocket& socket) const {
    if (m_socketName.isEmpty())
        return failed(ControlFailure::Unreachable,
                      QStringLiteral("There is no private runtime folder for Tarnwick's control sockets."));
    // One byte beyond the largest answer lets outcome see that a line has grown too long, instead
    // of waiting for a newline that cannot fit.
    socket.setReadBufferSize(maxControlAnswerBytes + 1);
    socket.connectToServer(m_socketName);
    return std::nullopt;
}

ControlExchange ControlCall::notConnected(const QLocalSocket& socket) const {
    switch (socket.error()) {
    case QLocalSocket::ServerNotFoundError:
    case QLocalSocket::ConnectionRefusedError:
        return failed(ControlFailure::NoSupervisor,
                      QStringLiteral("No Tarnwick supervisor is running for %1.").arg(m_folder));
    case QLocalSocket::SocketTimeoutError:
        return timedOut();
    default:
        return failed(ControlFailure::Unreachable,
                      QStringLiteral("Cannot reach the Tarnwick supervisor of %1: %2")
                          .arg(m_folder, socket.errorString()));
    }
}

// The limit is shown in seconds with fractions: 5000 ms reads "5 s", 1500 ms reads "1.5 s".
ControlExchange ControlCall::timedOut() const {
    return failed(ControlFailure::TimedOut,
                  QStringLiteral("The Tarnwick supervisor of %1 did not answer within %2 s.")
                      .arg(m_folder)
                      .arg(static_cast<double>(m_timeout.count()) / 1000.0));
}

std::optional<ControlExchange> ControlCall::outcome(QLocalSocket& socket) const {
    // the answer may come with the end of the connection, so the buffer is looked at before the state
    if (socket.canReadLine()) {
        const QJsonDocument answer = QJsonDocument::fromJson(socket.readLine(maxControlAnswerBytes + 1));
        if (!answer.isObject())
            return failed(
                ControlFailure::BadAnswer,
                QStringLiteral("The Tarnwick supervisor of %1 gave an answer that is not one JSON object.")
                    .arg(m_folder));
        return ControlExchange{ControlFailure::None, answer.object(), {}};
    }
    // No newline yet: more than the largest answer already buffered means the line can never be
    // taken, while a connection that is still open may yet deliver it.
    if (socket.bytesAvailable() > maxControlAnswerBytes)
        return failed(ControlFailure::BadAnswer,
                      QStringLiteral("The Tarnwick supervisor of %1 answered with a line too long to take.")
                          .arg(m_folder));
    if (socket.state() != QLocalSocket::ConnectedState)
        return failed(ControlFailure::Refused,
                      QStringLiteral("The Tarnwick supervisor of %1 closed the connection without an answer.")
                          .arg(m_folder));
    return std::nullopt;
}

} // namespace tw
