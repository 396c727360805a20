#pragma once

#include <QHostAddress>
#include <QString>

class QNetworkDatagram;
class QUdpSocket;

namespace tw {

// The server a query or rcon client talks to. Only datagrams from its address and port are heard;
// a client of a server on this machine listens on the loopback address alone.
struct ServerPeer {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0;

    // True when `datagram` was sent by this server.
    bool sent(const QNetworkDatagram& datagram) const;
    // "127.0.0.1:27015"
    QString text() const;
    // Binds `socket` to a free port on the loopback address for a local server, on every address
    // otherwise; false when it cannot be bound.
    bool bindFor(QUdpSocket& socket) const;
};

// "a datagram from 127.0.0.1:40000 was dropped: only the server at 127.0.0.1:27015 is heard"
QString droppedDatagramText(const QNetworkDatagram& datagram, const ServerPeer& server);

} // namespace tw
