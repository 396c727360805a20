/*
 * Runs a small HTTP server on the loopback interface. The constructor listens on a port chosen by
 * the system and hands each pending connection to serve. serve buffers that socket's bytes until a
 * full head and body have arrived, then records the request. It answers with m_status and closes,
 * or leaves the socket open and silent when the status is 0.
 */
#include "LoopbackHttp.h"

#include <QTcpSocket>

namespace tw::test {

LoopbackHttp::LoopbackHttp() {
    // listen's default port 0 lets the system pick a free port; url reads it back through
    // serverPort.
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("the loopback web server cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QString LoopbackHttp::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void LoopbackHttp::serve(QTcpSocket* socket) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The buffer is captured by the lambda, so bytes gather across readyRead calls for this socket
    // alone.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting on '\n' leaves a trailing '\r' on each line, which the trimmed calls below
        // remove.
        const QList<QByteArray> head = buffer->left(headEnd).split('\n');
        ReceivedRequest request;
        const QList<QByteArray> first = head.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (const QByteArray& line : head.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "content-type")
                request.contentType = value;
        }
        // Without a Content-Length header the length stays 0: a head ending at offset 100 is
        // complete at 104 bytes.
        if (buffer->size() < headEnd + 4 + length)
            return;
        request.body = buffer->mid(headEnd + 4, length);
        // Consumed bytes are dropped, so a later request on the same socket starts at offset 0.
        buffer->remove(0, headEnd + 4 + length);
        m_received << request;
        if (m_status == 0)
            return; // a stalled receiver: the connection stays open, unanswered
        socket->write(QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(m_status) +
                      QByteArrayLiteral(" Answer\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        socket->disconnectFromHost();
    });
}

} // namespace tw::test
