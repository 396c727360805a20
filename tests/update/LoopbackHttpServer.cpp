/*
 * Listens on the loopback address at a port the system picks, and answers each request with the
 * Answer registered for its path, or with a 404 page when there is none. Bytes pile up per socket
 * in m_pending until the blank line that ends the headers arrives. Only then is the path recorded
 * and answered, so a request split over several reads is answered once. Sockets delete themselves
 * when the peer disconnects, and their destroyed signal drops their buffer.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>

namespace tw::test {

LoopbackHttpServer::LoopbackHttpServer() {
    // No port is given, so the system chooses a free one; qFatal ends the whole test run if
    // listening fails.
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("loopback HTTP server: %s", qPrintable(m_server.errorString()));
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LoopbackHttpServer::accept() {
    // The loop drains every queued connection, since one newConnection signal can stand for
    // several.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
    }
}

void LoopbackHttpServer::readRequest(QTcpSocket* socket) {
    QByteArray& request = m_pending[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n"))
        return;
    // "GET /path HTTP/1.1"
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    // value(1) gives empty bytes when the request line has no second field, so a malformed line is
    // recorded as an empty path and answered with 404.
    const QString path = QString::fromLatin1(requestLine.value(1));
    request.clear();
    m_requests << path;

    Answer notFound;
    notFound.status = 404;
    notFound.body = "<html><body>Not Found</body></html>";
    respond(socket, m_answers.value(path, notFound));
}

void LoopbackHttpServer::respond(QTcpSocket* socket, const Answer& answer) {
    // A stalled answer writes nothing and leaves the socket open, so the client's time-out decides
    // when the request ends.
    if (answer.stall)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Test\r\n";
    if (!answer.location.isEmpty())
        head += "Location: " + answer.location + "\r\n";
    // Without Content-Length, the Connection: close header tells the client to read the body until
    // the socket closes.
    if (answer.announceLength)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Content-Type: text/plain\r\nConnection: close\r\n\r\n";
    socket->write(head + answer.body);
    socket->disconnectFromHost(); // after the written bytes have gone out
}

} // namespace tw::test
