#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace tw::test {

// A minimal HTTP/1.1 server on the loopback interface that answers each path the way a test asks:
// a status with a body (its length announced or not), a redirect, or no answer at all.
class LoopbackHttpServer final : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool announceLength = true; // false: the body runs until the connection closes
        QByteArray location;        // sent as the Location header when not empty
        bool stall = false;         // read the request, then never answer
    };

    LoopbackHttpServer();
    QUrl url(const QString& path) const;
    void answer(const QString& path, const Answer& answer) { m_answers.insert(path, answer); }
    // The paths requested so far, in order.
    const QStringList& requests() const { return m_requests; }

private:
    void accept();
    void readRequest(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Answer& answer);

    QHash<QString, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QStringList m_requests;
    // last, so it goes first: its sockets still find m_pending while they are destroyed
    QTcpServer m_server;
};

} // namespace tw::test
