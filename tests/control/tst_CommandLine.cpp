// The built tarnwick program's command line seen from outside, as an operator types it over SSH:
// no display in its environment, and a ControlServer of this test, with a small handler, standing
// in for the supervisor in a runtime folder of the test's own.
#include "core/control/ControlServer.h"
#include "core/files/LauncherFiles.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace tw;

namespace {

// The built program's path comes from the TARNWICK_BIN_DIR macro set at build time.
const QString program = QStringLiteral(TARNWICK_BIN_DIR "/src/tarnwick");

// exitCode stays -1 unless run() saw a normal exit with no process error, so a crash or a failed
// start matches no row.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// This is the request the program is expected to send: a single "command" key that holds the first
// command-line argument.
QJsonObject command(const QString& name) {
    return {{QStringLiteral("command"), name}};
}

// This is what the program prints for --json: the object as compact JSON on one line, ending in a
// newline.
QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

} // namespace

// initTestCase prepares the folders and environment once. cleanup runs after each test function
// call, including each data row, and drops the server and the recorded requests so every row
// starts with no supervisor.
class tst_ControlCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void reachesTheSupervisor_data();
    void reachesTheSupervisor();
    void withoutASupervisor_data();
    void withoutASupervisor();
    void usageErrors_data();
    void usageErrors();
    void anotherUserIsRefused();

private:
    // Runs the program with `arguments` in `workingFolder` ("LAUNCHER" in an argument stands for
    // the launcher folder) while this test's event loop serves; `prefix` runs it through another
    // program (setpriv).
    Run run(QStringList arguments, const QString& workingFolder, const QStringList& prefix = {});
    // serve replaces any previous server with one for m_halfLife that records each request and
    // answers every request with the same reply.
    void serve(const QJsonObject& reply);

    // This is the runtime folder handed to the program through TARNWICK_RUNTIME_DIR; the server's
    // socket is created in it.
    QTemporaryDir m_runtime;
    QTemporaryDir m_home;     // the per-user folders
    QTemporaryDir m_launcher; // Mods.txt and hlds.cfg naming HalfLife below it
    // This holds an hlds.cfg that names no Half-Life folder, and it is also the parent of a folder
    // that does not exist.
    QTemporaryDir m_elsewhere;
    // This is the HalfLife folder inside the launcher folder; the launcher's hlds.cfg names it,
    // and the server is keyed to it.
    QString m_halfLife;
    std::unique_ptr<ControlServer> m_server;
    std::vector<QJsonObject> m_requests;
};

void tst_ControlCommandLine::initTestCase() {
    QVERIFY(m_runtime.isValid() && m_home.isValid() && m_launcher.isValid() && m_elsewhere.isValid());
    // The variable is set in this process, and run() copies the system environment, so both the
    // server and the child program use the same runtime folder.
    qputenv("TARNWICK_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    m_halfLife = m_launcher.filePath(QStringLiteral("HalfLife"));
    QVERIFY(QDir().mkpath(m_halfLife));
    QFile mods(m_launcher.filePath(QStringLiteral("Mods.txt")));
    QVERIFY(mods.open(QIODevice::WriteOnly) && mods.write("cstrike\r\n") > 0);
    mods.close();
    // writeLauncherSettings is checked with !, so a false result here means the settings were
    // written.
    QVERIFY(!writeLauncherSettings(m_launcher.filePath(QStringLiteral("hlds.cfg")), {m_halfLife, {}}));
    // Default settings name no Half-Life folder, which the "no Half-Life folder set" rows rely on.
    QVERIFY(!writeLauncherSettings(m_elsewhere.filePath(QStringLiteral("hlds.cfg")), {}));
}

void tst_ControlCommandLine::cleanup() {
    // Resetting the server removes its listener, so withoutASupervisor rows, which never call
    // serve, find no supervisor.
    m_server.reset();
    m_requests.clear();
}

void tst_ControlCommandLine::serve(const QJsonObject& reply) {
    // The handler captures reply by value, so every request gets the same answer, and it records
    // each request through this.
    m_server = std::make_unique<ControlServer>(m_halfLife, [this, reply](const QJsonObject& request) {
        m_requests.push_back(request);
        return reply;
    });
    QVERIFY2(m_server->listen(), qPrintable(m_server->errorString()));
}

Run tst_ControlCommandLine::run(QStringList arguments, const QString& workingFolder,
                                const QStringList& prefix) {
    // replaceInStrings replaces substrings, so "--folder=LAUNCHER" is expanded as well as a bare
    // "LAUNCHER".
    arguments.replaceInStrings(QStringLiteral("LAUNCHER"), m_launcher.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display variables, the program runs as it would over SSH and must not need a
    // graphical session.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // HOME and XDG_CONFIG_HOME point into m_home, so the program's per-user files are written
    // there and not into the real user's folders.
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    // A local event loop is used instead of waitForFinished because the server lives on this
    // thread; a blocking wait would stop it from answering the child, and the run would hang.
    QEventLoop loop;
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A failed start emits errorOccurred but not finished, so this connection keeps the loop from
    // waiting forever.
    connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // With a prefix, its first element is the program started, and the rest come before tarnwick's
    // path and arguments, for example setpriv --reuid=nobody … tarnwick status.
    if (prefix.isEmpty())
        process.start(program, arguments);
    else
        process.start(prefix.first(), prefix.mid(1) + QStringList{program} + arguments);
    loop.exec(); // the server answers meanwhile
    Run result;
    if (process.exitStatus() == QProcess::NormalExit && process.error() == QProcess::UnknownError)
        result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void tst_ControlCommandLine::reachesTheSupervisor_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // This is a full answer for a running server; several of its fields (running, uptimeSeconds,
    // quickExits, halfLifeFolder) do not appear in the printed lines.
    const QJsonObject running{{QStringLiteral("ok"), true},
                              {QStringLiteral("running"), true},
                              {QStringLiteral("stateText"), QStringLiteral("Tarnwick: Running")},
                              {QStringLiteral("pid"), 4242},
                              {QStringLiteral("uptime"), QStringLiteral("1:02:03")},
                              {QStringLiteral("uptimeSeconds"), 3723},
                              {QStringLiteral("restarts"), 2},
                              {QStringLiteral("quickExits"), 0},
                              {QStringLiteral("lastAnswer"), QStringLiteral("de_dust2, 3/10 players")},
                              {QStringLiteral("log"), QStringLiteral("/srv/logs/server-1.log")},
                              {QStringLiteral("halfLifeFolder"), QStringLiteral("/srv/hlds")},
                              {QStringLiteral("supervisor"), QStringLiteral("tarnwickd")},
                              {QStringLiteral("supervisorPid"), 4243}};
    const QString runningLines =
        QStringLiteral("Tarnwick: Running\nServer pid: 4242\nUptime: 1:02:03\nRestarts: 2\n"
                       "Last answer: de_dust2, 3/10 players\nLog: /srv/logs/server-1.log\n"
                       "Supervisor: tarnwickd (pid 4243)\n");
    // Without --folder, the program finds the launcher folder from its working folder, which
    // reachesTheSupervisor sets to m_launcher.
    QTest::newRow("status, found from the working folder")
        << QStringList{QStringLiteral("status")} << running << 0 << runningLines << QString();
    QTest::newRow("status --folder") << QStringList{QStringLiteral("status"), QStringLiteral("--folder"),
                                                    QStringLiteral("LAUNCHER")}
                                     << running << 0 << runningLines << QString();
    // For --json the reply is printed unchanged as one compact line.
    QTest::newRow("status --json") << QStringList{QStringLiteral("status"), QStringLiteral("--json")}
                                   << running << 0 << json(running) << QString();

    const QJsonObject stopped{{QStringLiteral("ok"), true},
                              {QStringLiteral("running"), false},
                              {QStringLiteral("stateText"), QStringLiteral("Tarnwick: Stopped")},
                              {QStringLiteral("pid"), 0},
                              {QStringLiteral("restarts"), 0},
                              {QStringLiteral("supervisor"), QStringLiteral("tarnwick")},
                              {QStringLiteral("supervisorPid"), 77}};
    // Even though the answer is ok, a stopped server gives exit code 3, and the output has no
    // Server pid, Uptime, Last answer or Log line.
    QTest::newRow("status, stopped") << QStringList{QStringLiteral("status")} << stopped << 3
                                     << QStringLiteral(
                                            "Tarnwick: Stopped\nRestarts: 0\nSupervisor: tarnwick (pid 77)\n")
                                     << QString();
    // This answer embeds ESC, BEL and U+009B. The expected text has each of these three replaced
    // by U+FFFD while the printable characters around them stay.
    QJsonObject steering = running;
    // The literal is split in two so the \x07 escape does not swallow the following "d" as another
    // hex digit.
    steering.insert(QStringLiteral("lastAnswer"), QStringLiteral("de_\x1b]0;owned\x07"
                                                                 "dust2\u009b2J, 3/10 players"));
    QTest::newRow("status, control characters in an answer")
        << QStringList{QStringLiteral("status")} << steering << 0
        << QString(runningLines)
               .replace(QStringLiteral("de_dust2"), QStringLiteral("de_\uFFFD]0;owned\uFFFDdust2\uFFFD2J"))
        << QString();

    // A message goes to standard output with exit 0; a refusal's error goes to standard error with
    // exit 1, unless --json is given, in which case the refused reply itself is printed to
    // standard output.
    const QJsonObject done{{QStringLiteral("ok"), true},
                           {QStringLiteral("message"), QStringLiteral("Starting.")}};
    const QJsonObject refused{{QStringLiteral("ok"), false},
                              {QStringLiteral("error"), QStringLiteral("The server is not running.")}};
    QTest::newRow("start") << QStringList{QStringLiteral("start"), QStringLiteral("--folder=LAUNCHER")}
                           << done << 0 << QStringLiteral("Starting.\n") << QString();
    QTest::newRow("stop, refused") << QStringList{QStringLiteral("stop")} << refused << 1 << QString()
                                   << QStringLiteral("The server is not running.\n");
    QTest::newRow("restart --json, refused")
        << QStringList{QStringLiteral("restart"), QStringLiteral("--json")} << refused << 1 << json(refused)
        << QString();
}

void tst_ControlCommandLine::reachesTheSupervisor() {
    QFETCH(QStringList, arguments);
    QFETCH(QJsonObject, reply);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The server has to listen before the program runs so that the program can find it.
    serve(reply);

    const Run result = run(arguments, m_launcher.path());

    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.exitCode, exitCode);
    // Exactly one request must reach the handler, and it must carry only the command name.
    QCOMPARE(m_requests, std::vector<QJsonObject>{command(arguments.first())});
}

void tst_ControlCommandLine::withoutASupervisor_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // The data function runs after initTestCase, so m_halfLife is already set when this message is
    // built.
    const QString none = QStringLiteral("No Tarnwick supervisor is running for %1.").arg(m_halfLife);
    // With no supervisor, status and status --json print to standard output with exit 3, while
    // start puts the same message on standard error.
    QTest::newRow("status") << QStringList{QStringLiteral("status")} << 3 << none + QLatin1Char('\n')
                            << QString();
    QTest::newRow("status --json") << QStringList{QStringLiteral("status"), QStringLiteral("--json")} << 3
                                   << json({{QStringLiteral("ok"), false},
                                            {QStringLiteral("running"), false},
                                            {QStringLiteral("error"), none}})
                                   << QString();
    QTest::newRow("start") << QStringList{QStringLiteral("start")} << 3 << QString()
                           << none + QLatin1Char('\n');
    // A launcher folder whose hlds.cfg names no Half-Life folder gives exit 4.
    QTest::newRow("no Half-Life folder set")
        << QStringList{QStringLiteral("status"), QStringLiteral("--folder"), m_elsewhere.path()} << 4
        << QString()
        << QStringLiteral("No Half-Life folder is set in %1/hlds.cfg.\n").arg(m_elsewhere.path());
    QTest::newRow("no Half-Life folder set, --json")
        << QStringList{QStringLiteral("status"), QStringLiteral("--json"), QStringLiteral("--folder"),
                       m_elsewhere.path()}
        << 4
        << json({{QStringLiteral("ok"), false},
                 {QStringLiteral("error"),
                  QStringLiteral("No Half-Life folder is set in %1/hlds.cfg.").arg(m_elsewhere.path())}})
        << QString();
    // A --folder that does not exist gives exit 1 and names the missing path.
    QTest::newRow("no launcher folder")
        << QStringList{QStringLiteral("stop"), QStringLiteral("--folder"),
                       m_elsewhere.filePath(QStringLiteral("gone"))}
        << 1 << QString() << QStringLiteral("There is no folder %1/gone.\n").arg(m_elsewhere.path());
}

void tst_ControlCommandLine::withoutASupervisor() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const Run result = run(arguments, m_launcher.path());

    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.exitCode, exitCode);
}

void tst_ControlCommandLine::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")}
                                     << QStringLiteral("unknown command \"frobnicate\"");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("status"), QStringLiteral("--verbose")}
                                    << QStringLiteral("unknown argument \"--verbose\"");
    QTest::newRow("folder missing") << QStringList{QStringLiteral("start"), QStringLiteral("--folder")}
                                    << QStringLiteral("--folder needs a folder");
    QTest::newRow("rcon without a command")
        << QStringList{QStringLiteral("rcon")} << QStringLiteral("rcon needs the command to send, in quotes");
    // A command made only of blanks counts as no command.
    QTest::newRow("rcon with a blank command") << QStringList{QStringLiteral("rcon"), QStringLiteral(" ")}
                                               << QStringLiteral("rcon needs the command to send, in quotes");
    QTest::newRow("rcon with two commands")
        << QStringList{QStringLiteral("rcon"), QStringLiteral("status"), QStringLiteral("users")}
        << QStringLiteral("unknown argument \"users\"");
    QTest::newRow("players with a command")
        << QStringList{QStringLiteral("players"), QStringLiteral("status")}
        << QStringLiteral("unknown argument \"status\"");
}

void tst_ControlCommandLine::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    // A server listens during these runs, so an empty m_requests shows that the program stopped
    // before sending anything, not that it found no one to ask.
    serve({{QStringLiteral("ok"), true}});

    const Run result = run(arguments, m_launcher.path());

    QCOMPARE(result.out, QString());
    QCOMPARE(result.err,
             QStringLiteral("tarnwick: %1\nUsage: tarnwick status|start|stop|restart|players|events [--json] "
                            "[--folder DIR]\n       tarnwick rcon \"COMMAND\" [--json] [--folder DIR]\n")
                 .arg(problem));
    // Every usage error gives exit 2 with the problem and the usage text on standard error.
    QCOMPARE(result.exitCode, 2);
    QVERIFY(m_requests.empty());
}

void tst_ControlCommandLine::anotherUserIsRefused() {
    if (::geteuid() != 0)
        QSKIP("setpriv needs root to run the program as another user");
    serve({{QStringLiteral("ok"), true}, {QStringLiteral("running"), true}});
    QSignalSpy refused(m_server.get(), &ControlServer::peerRefused);
    // Open the way for user nobody up to the socket itself: the runtime folder, the socket file, the
    // launcher folder and its hlds.cfg. What stops it is the server's check of the peer's user.
    const auto searchable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(m_runtime.path(), searchable));
    // The socket file gets read and write permission for everyone, since connecting to a Unix
    // socket needs write permission on its file.
    QVERIFY(QFile::setPermissions(m_server->socketName(), searchable | QFile::ReadGroup | QFile::WriteGroup |
                                                              QFile::ReadOther | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(m_launcher.path(), searchable | QFile::ReadGroup | QFile::ReadOther));
    const QStringList asNobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"),
                               QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")};

    const Run nobody = run({QStringLiteral("status"), QStringLiteral("--folder"), QStringLiteral("LAUNCHER")},
                           m_elsewhere.path(), asNobody);

    // The refused user sees a closed connection without an answer and exit code 4.
    QCOMPARE(nobody.err,
             QStringLiteral("The Tarnwick supervisor of %1 closed the connection without an answer.\n")
                 .arg(m_halfLife));
    QCOMPARE(nobody.out, QString());
    QCOMPARE(nobody.exitCode, 4);
    QVERIFY(m_requests.empty());
    // Exactly one peerRefused signal fires, and its text names the peer's numeric user id.
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().first().toString(),
             QStringLiteral("a control connection of user 65534 was refused"));
    // the same request of this test's own user is answered
    QCOMPARE(run({QStringLiteral("status"), QStringLiteral("--folder"), QStringLiteral("LAUNCHER")},
                 m_elsewhere.path())
                 .exitCode,
             0);
    // Only the second run, made as this test's own user, reached the handler.
    QCOMPARE(m_requests.size(), std::size_t(1));
}

QTEST_MAIN(tst_ControlCommandLine)
#include "tst_CommandLine.moc"
