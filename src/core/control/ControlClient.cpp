/*
 * Runs a control request through blocking waits on a local socket, all measured against one
 * deadline, and reads the outcome through ControlCall. Also offers a bare connection test that
 * tells whether a supervisor listens.
 */
#include "core/control/ControlClient.h"

#include "core/control/ControlCall.h"
#include "core/control/ControlNames.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace tw {

namespace {

int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(deadline.remainingTime());
}

} // namespace

QString ControlExchange::problem() const {
    if (!answered())
        return error;
    if (reply.value(QStringLiteral("ok")).toBool())
        return {};
    // An answer of {"ok": false} with no error text still yields a sentence, so problem() is empty
    // only on success.
    const QString said = reply.value(QStringLiteral("error")).toString();
    return said.isEmpty() ? QStringLiteral("The Tarnwick supervisor refused the request.") : said;
}

ControlExchange sendControlRequest(const QString& halfLifeFolder, const QJsonObject& request,
                                   std::chrono::milliseconds timeout) {
    const ControlCall call(halfLifeFolder, request, timeout);
    // One deadline covers the whole exchange: with 5 s given and 1 s spent connecting, writing and
    // reading share the remaining 4 s.
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    if (std::optional<ControlExchange> unreachable = call.connect(socket))
        return *unreachable;
    if (!socket.waitForConnected(remainingMs(deadline)))
        return call.notConnected(socket);

    socket.write(call.requestLine());
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState &&
           !deadline.hasExpired())
        socket.waitForBytesWritten(remainingMs(deadline));
    for (;;) {
        // The buffer is checked before the deadline, so an answer already received wins even when
        // time has just run out.
        if (std::optional<ControlExchange> outcome = call.outcome(socket))
            return *outcome;
        if (deadline.hasExpired())
            return call.timedOut();
        socket.waitForReadyRead(remainingMs(deadline));
    }
}

bool controlSocketAccepts(const QString& socketName, std::chrono::milliseconds timeout) {
    if (socketName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketName);
    const bool accepted = socket.waitForConnected(static_cast<int>(timeout.count()));
    // The connection only proves that something listens; it is dropped at once, without sending
    // anything.
    socket.abort();
    return accepted;
}

bool supervisorRuns(const QString& halfLifeFolder) {
    return controlSocketAccepts(controlSocketName(runtimeFolder(), halfLifeFolder));
}

} // namespace tw
