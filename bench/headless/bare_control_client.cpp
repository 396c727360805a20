// The baseline of `tarnwick status`: a bare QCoreApplication that connects a QLocalSocket to NAME,
// writes one line, prints the one line it reads back and exits (status 1 when that fails).
//
//   bare_control_client NAME
#include <QCoreApplication>
#include <QLocalSocket>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_control_client NAME\n");
        return 2;
    }
    constexpr int patienceMs = 5000;
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(argv[1]));
    if (!socket.waitForConnected(patienceMs))
        return 1;
    socket.write("{\"command\":\"status\"}\n");
    socket.waitForBytesWritten(patienceMs);
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(patienceMs))
            return 1;
    const QByteArray line = socket.readLine();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    return 0;
}
