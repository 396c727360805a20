// The memory baseline of the headless supervisor and the server of the status baseline: a bare
// QCoreApplication with a QLocalServer listening on NAME, which answers the line a connection sends
// with one line and closes it. Runs until it is ended.
//
//   bare_control_server NAME
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_control_server NAME\n");
        return 2;
    }
    QLocalServer server;
    QLocalServer::removeServer(QString::fromLocal8Bit(argv[1]));
    if (!server.listen(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "bare_control_server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
        while (QLocalSocket* peer = server.nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            const auto answer = [peer] {
                if (!peer->canReadLine())
                    return;
                peer->readLine();
                peer->write("{\"ok\":true,\"running\":true}\n");
                peer->disconnectFromServer();
            };
            QObject::connect(peer, &QLocalSocket::readyRead, peer, answer);
            answer(); // a line that came with the connection
        }
    });
    return QCoreApplication::exec();
}
