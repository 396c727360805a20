// The control socket's round trip in one process: a ControlServer with a small handler in a runtime
// folder of the test's own, asked by the blocking client from a second thread (the server answers
// from the test's event loop) and by the client driven by that event loop, and by raw local sockets
// where a peer misbehaves on purpose.
#include "TestSupport.h"
#include "core/control/ControlClient.h"
#include "core/control/ControlNames.h"
#include "core/control/ControlRequest.h"
#include "core/control/ControlServer.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace tw;
using namespace std::chrono_literals;

namespace {

constexpr int patience = 30000; // only guards against a hanging test

// Runs `work` on a thread of its own while this thread's event loop serves.
template <typename Work> void whileServing(Work work) {
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
}

ControlExchange ask(const QString& folder, const QJsonObject& request,
                    std::chrono::milliseconds timeout = 5s) {
    ControlExchange exchange;
    whileServing([&] { exchange = sendControlRequest(folder, request, timeout); });
    return exchange;
}

// What the client driven by the event loop delivered: how often, and whether before send() returned.
struct Delivered {
    ControlExchange exchange;
    int times = 0;
    bool beforeReturn = false;
};

Delivered askWithoutBlocking(const QString& folder, const QJsonObject& request,
                             std::chrono::milliseconds timeout) {
    Delivered delivered;
    bool returned = false;
    QEventLoop loop;
    QObject owner;
    ControlRequest::send(folder, request, timeout, &owner, [&](const ControlExchange& exchange) {
        delivered.exchange = exchange;
        delivered.beforeReturn = !returned;
        ++delivered.times;
        loop.quit();
    });
    returned = true;
    QTimer::singleShot(patience, &loop, &QEventLoop::quit);
    if (delivered.times == 0)
        loop.exec();
    QCoreApplication::processEvents(); // a second delivery would come now
    return delivered;
}

// Sends `bytes` on a raw connection and gives what came back once the server has closed it.
QByteArray rawExchange(const QString& socketName, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(patience))
        return "(not connected)";
    QSignalSpy closed(&socket, &QLocalSocket::disconnected);
    socket.write(bytes);
    closed.wait(patience);
    return closed.isEmpty() ? QByteArray("(still open)") : socket.readAll();
}

// A ControlServer that records what its handler was asked and answers with a copy of it.
struct EchoServer {
    explicit EchoServer(const QString& folder)
        : server(folder, [this](const QJsonObject& request) {
            requests.push_back(request);
            return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("request"), request}};
        }) {}
    std::vector<QJsonObject> requests;
    ControlServer server;
};

} // namespace

class tst_ControlSocket : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answersEachRequestOnItsOwnConnection();
    void answersWhatIsNotOneObjectWithoutTheHandler_data();
    void answersWhatIsNotOneObjectWithoutTheHandler();
    void dropsAnOverlongLine();
    void clientTellsWhyThereIsNoAnswer_data();
    void clientTellsWhyThereIsNoAnswer();
    void requestWithoutBlockingIsAnsweredOnceOrNotAtAll();
    void secondServerOfTheFolderLeavesTheFirstAlone();
    void staleSocketFileIsReplaced();

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_folders;
    QString folder(const QString& name) const { return m_folders.filePath(name); }
};

void tst_ControlSocket::initTestCase() {
    QVERIFY(m_runtime.isValid() && m_folders.isValid());
    qputenv("TARNWICK_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QCOMPARE(runtimeFolder(), QDir::fromNativeSeparators(m_runtime.path()));
    QVERIFY(QDir(m_folders.path()).mkpath(QStringLiteral("HalfLife")));
}

void tst_ControlSocket::answersEachRequestOnItsOwnConnection() {
    EchoServer echo(folder(QStringLiteral("HalfLife")));
    QVERIFY2(echo.server.listen(), qPrintable(echo.server.errorString()));
    const QJsonObject status{{QStringLiteral("command"), QStringLiteral("status")},
                             {QStringLiteral("note"), QStringLiteral("Grüße\n\"quoted\"")}};
    const QJsonObject stop{{QStringLiteral("command"), QStringLiteral("stop")}};

    // another spelling of the folder reaches the same server
    const ControlExchange first = ask(folder(QStringLiteral("HalfLife/")), status);
    const ControlExchange second = ask(folder(QStringLiteral("./HalfLife")), stop);

    QVERIFY2(first.answered(), qPrintable(first.error));
    QVERIFY2(second.answered(), qPrintable(second.error));
    QCOMPARE(first.reply.value(QStringLiteral("request")).toObject(), status);
    QCOMPARE(second.reply.value(QStringLiteral("request")).toObject(), stop);
    QCOMPARE(echo.requests, (std::vector<QJsonObject>{status, stop}));
}

void tst_ControlSocket::answersWhatIsNotOneObjectWithoutTheHandler_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("not JSON") << QByteArray("status\n");
    QTest::newRow("an array") << QByteArray("[{\"command\":\"status\"}]\n");
    QTest::newRow("a string") << QByteArray("\"status\"\n");
    QTest::newRow("an empty line") << QByteArray("\n");
    QTest::newRow("an object cut short") << QByteArray("{\"command\":\n");
}

void tst_ControlSocket::answersWhatIsNotOneObjectWithoutTheHandler() {
    QFETCH(QByteArray, line);
    EchoServer echo(folder(QStringLiteral("HalfLife")));
    QVERIFY(echo.server.listen());

    const QByteArray answer = rawExchange(echo.server.socketName(), line);

    QVERIFY2(answer.endsWith('\n') && answer.count('\n') == 1, answer.constData());
    const QJsonObject reply = QJsonDocument::fromJson(answer).object();
    QCOMPARE(reply.value(QStringLiteral("ok")), QJsonValue(false));
    QCOMPARE(reply.value(QStringLiteral("error")).toString(),
             QStringLiteral("The request is not one JSON object."));
    QVERIFY(echo.requests.empty());
}

void tst_ControlSocket::dropsAnOverlongLine() {
    EchoServer echo(folder(QStringLiteral("HalfLife")));
    QVERIFY(echo.server.listen());
    QSignalSpy refused(&echo.server, &ControlServer::peerRefused);

    // a megabyte with no line end, then what would make it a request
    const QByteArray answer =
        rawExchange(echo.server.socketName(), QByteArray(1024 * 1024, ' ') + "{\"command\":\"stop\"}\n");

    QCOMPARE(answer, QByteArray());
    QVERIFY(echo.requests.empty());
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused.first().first().toString().contains(QStringLiteral("longer than")),
             qPrintable(refused.first().first().toString()));
    // the server still answers others
    QVERIFY(ask(folder(QStringLiteral("HalfLife")), {{QStringLiteral("command"), QStringLiteral("status")}})
                .answered());
}

// How a raw server in place of a supervisor treats a request.
enum class RawPeer { Absent, Silent, ClosesUnanswered, AnswersNoObject, AnswersTooMuch };

// Which client asks.
enum class Client { Blocking, EventLoop };

void tst_ControlSocket::clientTellsWhyThereIsNoAnswer_data() {
    QTest::addColumn<Client>("client");
    QTest::addColumn<RawPeer>("peer");
    QTest::addColumn<ControlFailure>("failure");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("timeoutMs"); // short only where the wait is what is tested
    const QString hl = QDir::toNativeSeparators(folder(QStringLiteral("HalfLife")));
    // both clients fail alike
    for (const auto& [client, name] :
         {std::pair{Client::Blocking, "blocking"}, std::pair{Client::EventLoop, "event loop"}}) {
        const auto row = [name](const char* what) -> QTestData& {
            return QTest::addRow("%s: %s", name, what);
        };
        row("nobody listens") << client << RawPeer::Absent << ControlFailure::NoSupervisor
                              << QStringLiteral("No Tarnwick supervisor is running for %1.").arg(hl)
                              << patience;
        row("never answers")
            << client << RawPeer::Silent << ControlFailure::TimedOut
            << QStringLiteral("The Tarnwick supervisor of %1 did not answer within 0.3 s.").arg(hl) << 300;
        row("closes unanswered")
            << client << RawPeer::ClosesUnanswered << ControlFailure::Refused
            << QStringLiteral("The Tarnwick supervisor of %1 closed the connection without an answer.")
                   .arg(hl)
            << patience;
        row("answers no object")
            << client << RawPeer::AnswersNoObject << ControlFailure::BadAnswer
            << QStringLiteral("The Tarnwick supervisor of %1 gave an answer that is not one JSON object.")
                   .arg(hl)
            << patience;
        row("answers too much")
            << client << RawPeer::AnswersTooMuch << ControlFailure::BadAnswer
            << QStringLiteral("The Tarnwick supervisor of %1 answered with a line too long to take.").arg(hl)
            << patience;
    }
}

void tst_ControlSocket::clientTellsWhyThereIsNoAnswer() {
    QFETCH(Client, client);
    QFETCH(RawPeer, peer);
    QFETCH(ControlFailure, failure);
    QFETCH(QString, error);
    QFETCH(int, timeoutMs);
    const QString halfLife = folder(QStringLiteral("HalfLife"));

    QLocalServer raw;
    if (peer != RawPeer::Absent) {
        QVERIFY(raw.listen(controlSocketName(runtimeFolder(), halfLife)));
        connect(&raw, &QLocalServer::newConnection, this, [&] {
            QLocalSocket* socket = raw.nextPendingConnection();
            connect(socket, &QLocalSocket::readyRead, socket, [socket, peer] {
                if (!socket->canReadLine())
                    return;
                if (peer == RawPeer::AnswersNoObject)
                    socket->write("[\"ok\"]\n");
                else if (peer == RawPeer::AnswersTooMuch)
                    socket->write(QByteArray(maxControlAnswerBytes + 2, 'x') + '\n');
                if (peer != RawPeer::Silent)
                    socket->disconnectFromServer();
            });
        });
    }

    const QJsonObject status{{QStringLiteral("command"), QStringLiteral("status")}};
    const std::chrono::milliseconds timeout(timeoutMs);
    ControlExchange exchange;
    if (client == Client::Blocking) {
        exchange = ask(halfLife, status, timeout);
    } else {
        const Delivered delivered = askWithoutBlocking(halfLife, status, timeout);
        QCOMPARE(delivered.times, 1);
        QVERIFY(!delivered.beforeReturn);
        exchange = delivered.exchange;
    }

    QCOMPARE(exchange.failure, failure);
    QCOMPARE(exchange.error, error);
    QVERIFY(exchange.reply.isEmpty());
    QCOMPARE(supervisorRuns(halfLife), peer != RawPeer::Absent);
}

// The client driven by the event loop: the answer once, after send() has returned; nothing, and
// nothing touched, once its owner is gone or it was cancelled.
void tst_ControlSocket::requestWithoutBlockingIsAnsweredOnceOrNotAtAll() {
    EchoServer echo(folder(QStringLiteral("HalfLife")));
    QVERIFY(echo.server.listen());
    const QJsonObject stop{{QStringLiteral("command"), QStringLiteral("stop")}};

    const Delivered answered = askWithoutBlocking(folder(QStringLiteral("HalfLife")), stop, 5s);
    QCOMPARE(answered.times, 1);
    QVERIFY(!answered.beforeReturn);
    QVERIFY2(answered.exchange.answered(), qPrintable(answered.exchange.error));
    QCOMPARE(answered.exchange.reply.value(QStringLiteral("request")).toObject(), stop);
    QCOMPARE(answered.exchange.problem(), QString());

    // one whose owner goes at once, and one cancelled after its failure was known (nobody listens
    // for that folder: the connection fails inside send)
    int deliveries = 0;
    auto owner = std::make_unique<QObject>();
    ControlRequest::send(folder(QStringLiteral("HalfLife")), stop, 5s, owner.get(),
                         [&](const ControlExchange&) { ++deliveries; });
    owner.reset();
    ControlRequest::send(folder(QStringLiteral("Elsewhere")), stop, 5s, this, [&](const ControlExchange&) {
        ++deliveries;
    })->cancel();
    // a whole round trip later, neither has said anything
    const Delivered after = askWithoutBlocking(folder(QStringLiteral("HalfLife")), stop, 5s);
    QCOMPARE(after.times, 1);
    QCOMPARE(deliveries, 0);
}

void tst_ControlSocket::secondServerOfTheFolderLeavesTheFirstAlone() {
    EchoServer first(folder(QStringLiteral("HalfLife")));
    QVERIFY(first.server.listen());
    EchoServer second(folder(QStringLiteral("HalfLife/../HalfLife")));
    QCOMPARE(second.server.socketName(), first.server.socketName());

    QVERIFY(!second.server.listen());

    QCOMPARE(second.server.errorString(), QStringLiteral("Another supervisor listens on %1.")
                                              .arg(QDir::toNativeSeparators(first.server.socketName())));
    QVERIFY(ask(folder(QStringLiteral("HalfLife")), {{QStringLiteral("command"), QStringLiteral("status")}})
                .answered());
    QCOMPARE(first.requests.size(), std::size_t(1));
    QVERIFY(second.requests.empty());
}

void tst_ControlSocket::staleSocketFileIsReplaced() {
    if (test::onWindows())
        QSKIP("a pipe ends with the program that made it: Windows leaves no socket file behind");
    const QString halfLife = folder(QStringLiteral("HalfLife"));
    const QString socketName = controlSocketName(runtimeFolder(), halfLife);
    // a program binds the socket and ends without removing it, as a killed supervisor does
    QProcess binder;
    binder.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])"),
                  socketName});
    QVERIFY(binder.waitForFinished(patience));
    QCOMPARE(binder.exitCode(), 0);
    QVERIFY(QFileInfo::exists(socketName));
    QCOMPARE(ask(halfLife, {{QStringLiteral("command"), QStringLiteral("status")}}).failure,
             ControlFailure::NoSupervisor);

    EchoServer echo(halfLife);
    QVERIFY2(echo.server.listen(), qPrintable(echo.server.errorString()));

    QVERIFY(ask(halfLife, {{QStringLiteral("command"), QStringLiteral("status")}}).answered());
}

QTEST_MAIN(tst_ControlSocket)
#include "tst_ControlSocket.moc"
