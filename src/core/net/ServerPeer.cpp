/*
 * Matches datagrams to the server's address and port, formats "address:port" text, and binds a
 * client socket before it talks to the server.
 */
#include "core/net/ServerPeer.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace tw {

namespace {
QString addressText(const QHostAddress& address, quint16 port) {
    return address.toString() + QLatin1Char(':') + QString::number(port);
}
} // namespace

bool ServerPeer::sent(const QNetworkDatagram& datagram) const {
    return datagram.senderPort() == port &&
           datagram.senderAddress().isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
}

QString ServerPeer::text() const {
    return addressText(address, port);
}

bool ServerPeer::bindFor(QUdpSocket& socket) const {
    // A socket that is already bound keeps its port, so later commands talk from the same one.
    if (socket.state() == QAbstractSocket::BoundState)
        return true;
    // Port 0 lets the system choose a free port.
    return socket.bind(address.isLoopback() ? QHostAddress(QHostAddress::LocalHost)
                                            : QHostAddress(QHostAddress::AnyIPv4),
                       0);
}

QString droppedDatagramText(const QNetworkDatagram& datagram, const ServerPeer& server) {
    return QStringLiteral("A datagram from %1 was dropped: only the server at %2 is heard.")
        .arg(addressText(datagram.senderAddress(), quint16(datagram.senderPort())), server.text());
}

} // namespace tw
