/*
 * Drives one control request through socket signals. connected sends the line, readyRead and
 * disconnected let ControlCall judge what arrived, and the deadline timer ends the request with a
 * timeout. finish is the single exit: it stops the timer, cuts the socket's signals and queues the
 * finished signal, which cancel suppresses.
 */
#include "core/control/ControlRequest.h"

namespace tw {

ControlRequest::ControlRequest(const QString& halfLifeFolder, const QJsonObject& request,
                               std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent)
    , m_call(halfLifeFolder, request, timeout)
    , m_timeout(timeout) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(m_call.timedOut()); });
    connect(&m_socket, &QLocalSocket::connected, this, [this] {
        m_connected = true;
        m_socket.write(m_call.requestLine());
    });
    connect(&m_socket, &QLocalSocket::readyRead, this, &ControlRequest::look);
    connect(&m_socket, &QLocalSocket::disconnected, this, &ControlRequest::look);
    // Before connecting, an error means the connection failed; after it, the error may be the peer
    // closing with its answer already buffered, so the buffer is read first.
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] {
        if (m_connected)
            look();
        else
            finish(m_call.notConnected(m_socket));
    });
}

ControlRequest::~ControlRequest() {
    // the socket goes after this object's own part: nothing it says then reaches it
    m_socket.disconnect(this);
}

ControlRequest* ControlRequest::send(const QString& halfLifeFolder, const QJsonObject& request,
                                     std::chrono::milliseconds timeout, QObject* context,
                                     std::function<void(const ControlExchange&)> done) {
    auto* sent = new ControlRequest(halfLifeFolder, request, timeout, context);
    connect(sent, &ControlRequest::finished, context,
            [sent, done = std::move(done)](const ControlExchange& exchange) {
                // The request is deleted later, as this may run inside its own emission.
                sent->deleteLater();
                done(exchange);
            });
    sent->start();
    return sent;
}

void ControlRequest::start() {
    // A second start, or a start after the outcome is known, does nothing.
    if (m_over || m_deadline.isActive() || m_socket.state() != QLocalSocket::UnconnectedState)
        return;
    m_deadline.start(m_timeout);
    if (std::optional<ControlExchange> unreachable = m_call.connect(m_socket))
        finish(*unreachable);
}

void ControlRequest::cancel() {
    m_over = true;
    m_cancelled = true;
    m_deadline.stop();
    m_socket.disconnect(this);
    m_socket.abort();
    deleteLater();
}

void ControlRequest::look() {
    if (std::optional<ControlExchange> outcome = m_call.outcome(m_socket))
        finish(*outcome);
}

// m_over makes the first outcome the only one, so a timeout and a late answer cannot both be
// delivered.
void ControlRequest::finish(const ControlExchange& exchange) {
    if (m_over)
        return;
    m_over = true;
    m_deadline.stop();
    m_socket.disconnect(this);
    m_socket.abort();
    // delivered from the event loop, never from inside start() or a socket's signal
    QMetaObject::invokeMethod(
        this,
        [this, exchange] {
            if (!m_cancelled)
                emit finished(exchange);
        },
        Qt::QueuedConnection);
}

} // namespace tw
