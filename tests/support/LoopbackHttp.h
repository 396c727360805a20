#pragma once
// A web server on 127.0.0.1 that records what it receives and answers as a test sets: a status, or
// nothing at all (a stalled receiver).

#include <QByteArray>
#include <QList>
#include <QTcpServer>

namespace tw::test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray target; // path and query
    QByteArray contentType;
    QByteArray body;
};

class LoopbackHttp final : public QObject {
    Q_OBJECT
public:
    LoopbackHttp();
    // "http://127.0.0.1:PORT" + path
    QString url(const QString& path = QStringLiteral("/hook")) const;
    // Answers every request with `status` (0: never answers).
    void answerWith(int status) { m_status = status; }
    // Stops listening: the next connections are refused.
    void close() { m_server.close(); }
    const QList<ReceivedRequest>& received() const { return m_received; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    int m_status = 204;
    QList<ReceivedRequest> m_received;
};

} // namespace tw::test
