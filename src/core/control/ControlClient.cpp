#include "core/control/ControlClient.h"

#include "core/control/ControlNames.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QLocalSocket>

namespace tw {

namespace {

ControlExchange failed(ControlFailure failure, const QString& error) {
    return {failure, {}, error};
}

int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(deadline.remainingTime());
}

} // namespace

ControlExchange sendControlRequest(const QString& halfLifeFolder, const QJsonObject& request,
                                   std::chrono::milliseconds timeout) {
    const QString folder = QDir::toNativeSeparators(halfLifeFolder);
    const QString socketName = controlSocketName(runtimeFolder(), halfLifeFolder);
    if (socketName.isEmpty())
        return failed(ControlFailure::Unreachable,
                      QStringLiteral("There is no private runtime folder for Tarnwick's control sockets."));
    const QString noAnswerIn = QStringLiteral("The Tarnwick supervisor of %1 did not answer within %2 s.")
                                   .arg(folder)
                                   .arg(static_cast<double>(timeout.count()) / 1000.0);

    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(remainingMs(deadline))) {
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
        case QLocalSocket::ConnectionRefusedError:
            return failed(ControlFailure::NoSupervisor,
                          QStringLiteral("No Tarnwick supervisor is running for %1.").arg(folder));
        case QLocalSocket::SocketTimeoutError:
            return failed(ControlFailure::TimedOut, noAnswerIn);
        default:
            return failed(ControlFailure::Unreachable,
                          QStringLiteral("Cannot reach the Tarnwick supervisor of %1: %2")
                              .arg(folder, socket.errorString()));
        }
    }

    socket.setReadBufferSize(maxControlAnswerBytes + 1);
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState &&
           !deadline.hasExpired())
        socket.waitForBytesWritten(remainingMs(deadline));

    // the answer may come with the end of the connection, so the buffer is looked at before the state
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > maxControlAnswerBytes)
            return failed(
                ControlFailure::BadAnswer,
                QStringLiteral("The Tarnwick supervisor of %1 answered with a line too long to take.")
                    .arg(folder));
        if (socket.state() != QLocalSocket::ConnectedState)
            return failed(
                ControlFailure::Refused,
                QStringLiteral("The Tarnwick supervisor of %1 closed the connection without an answer.")
                    .arg(folder));
        if (deadline.hasExpired())
            return failed(ControlFailure::TimedOut, noAnswerIn);
        socket.waitForReadyRead(remainingMs(deadline));
    }
    const QJsonDocument answer = QJsonDocument::fromJson(socket.readLine(maxControlAnswerBytes + 1));
    if (!answer.isObject())
        return failed(
            ControlFailure::BadAnswer,
            QStringLiteral("The Tarnwick supervisor of %1 gave an answer that is not one JSON object.")
                .arg(folder));
    return {ControlFailure::None, answer.object(), {}};
}

bool controlSocketAccepts(const QString& socketName, std::chrono::milliseconds timeout) {
    if (socketName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketName);
    const bool accepted = socket.waitForConnected(static_cast<int>(timeout.count()));
    socket.abort();
    return accepted;
}

bool supervisorRuns(const QString& halfLifeFolder) {
    return controlSocketAccepts(controlSocketName(runtimeFolder(), halfLifeFolder));
}

} // namespace tw
