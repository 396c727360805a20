#include "StandinRecords.h"

#include "StandinLog.h"
#include "TestSupport.h"

#include <QUdpSocket>
#include <stdexcept>

namespace tw::test {

QByteArray standinImage(const char* path) {
    const QByteArray image = readFile(QString::fromUtf8(path));
    if (image.isEmpty())
        qFatal("stand-in %s is missing", path);
    return image;
}

qsizetype startCount(const QString& log) {
    try {
        return qsizetype(standin::readStartRecords(log.toStdString()).size());
    } catch (const std::runtime_error&) {
        // Any runtime_error from reading the log is reported as -1, so callers can poll again.
        return -1;
    }
}

quint16 freeUdpPort() {
    QUdpSocket socket;
    // Port 0 lets the system choose; the socket closes on return, so the port was free only at
    // that moment.
    socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return socket.localPort();
}

} // namespace tw::test
