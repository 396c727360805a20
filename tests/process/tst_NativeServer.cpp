// The native server started for real: the console stand-in installed as hlds_linux, its start
// record, its output through the captured pipe into the run log, and the hang probe against it.
#include "StandinLog.h"
#include "StandinRecords.h"
#include "TestSupport.h"
#include "core/net/HangProbe.h"
#include "core/process/ServerOutputCapture.h"
#include "core/process/ServerProgram.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <csignal>

using namespace tw;
using namespace tw::test;

namespace {

constexpr int patience = 30000; // only guards against a hanging test

// A Half-Life folder (with blanks and shell characters in its name) holding the console stand-in
// as an executable hlds_linux, and a native server started from it with its output captured.
class NativeServer {
public:
    NativeServer()
        : m_folder(m_root.path() + QStringLiteral("/Half Life; $(x)"))
        , m_log(m_root.path() + QStringLiteral("/starts.log"))
        , m_capture(ServerLogFolder(m_root.path() + QStringLiteral("/logs"))) {
        writeFile(m_folder + QStringLiteral("/hlds_linux"), standinImage(STANDIN_HLDS_LINUX));
        QFile(m_folder + QStringLiteral("/hlds_linux"))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~NativeServer() { end(); }

    QString folder() const { return m_folder; }
    QString startLog() const { return m_log; }
    QString logFolder() const { return m_capture.logFolder(); }
    ServerOutputCapture& capture() { return m_capture; }
    std::int64_t pid() const { return m_process ? m_process->pid : 0; }
    bool ended() const { return m_process && platform::processHasEnded(*m_process); }

    // Starts it as the launcher does, with `options` for the stand-in.
    bool start(const ServerLaunchValues& values,
               std::vector<std::pair<std::string, std::string>> options = {}) {
        const ServerProgram program = serverProgramIn(m_folder, StartHost{});
        if (program != ServerProgram::NativeLinux)
            return false;
        const ServerLaunch launch =
            directServerLaunch(values, program, qEnvironmentVariable("LD_LIBRARY_PATH"));
        platform::StartRequest request = capturedStartRequest(launch);
        request.environment.emplace_back("TARNWICK_STANDIN_LOG", m_log.toStdString());
        for (auto& option : options)
            request.environment.push_back(std::move(option));
        m_process = platform::startProcess(request);
        if (!m_process || m_process->output == platform::noHandle)
            return false;
        m_capture.beginRun(m_process->output, QDateTime::currentDateTime());
        return true;
    }
    void end() {
        if (!m_process)
            return;
        ::kill(pid_t(m_process->pid), SIGCONT);
        platform::terminateProcess(m_process->pid);
        QTRY_VERIFY_WITH_TIMEOUT(platform::processHasEnded(*m_process), patience);
        m_capture.endRun();
        platform::releaseProcess(*m_process);
        m_process.reset();
    }

private:
    QTemporaryDir m_root;
    QString m_folder;
    QString m_log;
    ServerOutputCapture m_capture;
    std::optional<platform::StartedProcess> m_process;
};

ServerLaunchValues valuesFor(const QString& folder, quint16 port) {
    return {folder,
            QString::number(port),
            QStringLiteral("10"),
            QStringLiteral("de_dust"),
            QStringLiteral(""),
            QStringLiteral(""),
            Qt::Unchecked};
}

} // namespace

class tst_NativeServer : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheExactCommandLine_data();
    void startsWithTheExactCommandLine();
    void hangProbeSeesAnswersAndAStoppedServer();
    void fastWriterDoesNotStall();
    void endsWithTheTestThatOwnsIt();
};

void tst_NativeServer::startsWithTheExactCommandLine_data() {
    QTest::addColumn<QByteArray>("launcherLibraryPath"); // null: not set
    QTest::newRow("no LD_LIBRARY_PATH") << QByteArray();
    QTest::newRow("LD_LIBRARY_PATH kept after the folder") << QByteArray("/opt/one:/opt/two");
}

void tst_NativeServer::startsWithTheExactCommandLine() {
    QFETCH(QByteArray, launcherLibraryPath);
    const QByteArray before = qgetenv("LD_LIBRARY_PATH");
    if (launcherLibraryPath.isNull())
        qunsetenv("LD_LIBRARY_PATH");
    else
        qputenv("LD_LIBRARY_PATH", launcherLibraryPath);
    const auto restore = qScopeGuard([&] {
        if (before.isNull())
            qunsetenv("LD_LIBRARY_PATH");
        else
            qputenv("LD_LIBRARY_PATH", before);
    });

    NativeServer server;
    QByteArray output;
    connect(&server.capture(), &ServerOutputCapture::received, this,
            [&](const QByteArray& bytes) { output += bytes; });
    const quint16 port = freeUdpPort();
    QVERIFY(server.start(valuesFor(server.folder(), port)));
    QTRY_COMPARE_WITH_TIMEOUT(startCount(server.startLog()), 1, patience);

    const standin::StartRecord record = standin::readStartRecords(server.startLog().toStdString()).front();
    QCOMPARE(record.pid, server.pid());
    QCOMPARE(QString::fromStdString(record.workingDir), server.folder());
    const std::vector<std::string> argv{
        QString(server.folder() + QStringLiteral("/hlds_linux")).toStdString(),
        "-game",
        "cstrike",
        "-port",
        std::to_string(port),
        "+maxplayers",
        "10",
        "+map",
        "de_dust"};
    QCOMPARE(record.argv, argv);
    const QString expectedPath =
        launcherLibraryPath.isNull()
            ? server.folder()
            : server.folder() + QLatin1Char(':') + QString::fromLocal8Bit(launcherLibraryPath);
    QVERIFY(record.environment.count("LD_LIBRARY_PATH"));
    QCOMPARE(QString::fromStdString(record.environment.at("LD_LIBRARY_PATH")), expectedPath);
    // the launcher's own environment is untouched
    QCOMPARE(qgetenv("LD_LIBRARY_PATH"), launcherLibraryPath);

    // its output arrives through the pipe and is kept in the run's log
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("Server ready\n"), patience);
    QVERIFY(output.contains("Map: de_dust\n"));
    const QStringList logs = ServerLogFolder(server.logFolder()).runLogs();
    QCOMPARE(logs.size(), 1);
    QCOMPARE(readFile(logs.first()), output);
}

void tst_NativeServer::hangProbeSeesAnswersAndAStoppedServer() {
    NativeServer server;
    const quint16 port = freeUdpPort();
    QVERIFY(server.start(valuesFor(server.folder(), port)));
    const HangProbeTimings timings{300, 100, 800};
    HangProbe probe(timings);
    QSignalSpy answered(&probe, &HangProbe::answered);
    QSignalSpy hung(&probe, &HangProbe::hung);
    probe.watch(port);

    QTRY_VERIFY_WITH_TIMEOUT(answered.size() >= 3, patience);
    const auto reply = answered.last().first().value<InfoReply>();
    QCOMPARE(serverStatusText(reply), QStringLiteral("de_dust, 0/10 players"));
    QVERIFY(hung.isEmpty());

    // a stopped server answers nothing: hung after the hung time
    QCOMPARE(::kill(pid_t(server.pid()), SIGSTOP), 0);
    QTRY_COMPARE_WITH_TIMEOUT(hung.size(), 1, patience);
    QVERIFY(platform::processIsAlive(server.pid()));
}

void tst_NativeServer::fastWriterDoesNotStall() {
    NativeServer server;
    QSignalSpy started(&server.capture(), &ServerOutputCapture::runStarted);
    const quint16 port = freeUdpPort();
    QVERIFY(server.start(valuesFor(server.folder(), port), {{"TARNWICK_STANDIN_PRINT_LINES", "100000"}}));
    QCOMPARE(started.size(), 1);
    const QString log = started.first().first().toString();

    // the server gets past its 100,000 lines and goes on to answer queries
    QTRY_VERIFY_WITH_TIMEOUT(readFile(log).endsWith("line 100000\nServer ready\n"), 120000);
    HangProbe probe(HangProbeTimings{0, 100, 5000});
    QSignalSpy answered(&probe, &HangProbe::answered);
    probe.watch(port);
    QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), patience);
    QCOMPARE(readFile(log).count('\n'), 100000 + 3);
}

// A test killed midway must leave no server for the tests after it: a stand-in given an owner ends
// once that process is gone, and not before.
void tst_NativeServer::endsWithTheTestThatOwnsIt() {
    QProcess owner;
    owner.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(owner.waitForStarted());
    NativeServer server;
    QVERIFY(server.start(valuesFor(server.folder(), freeUdpPort()),
                         {{"TARNWICK_STANDIN_OWNER_PID", std::to_string(owner.processId())}}));
    QTRY_COMPARE_WITH_TIMEOUT(startCount(server.startLog()), 1, patience);
    QTest::qWait(1500); // past its first look at the owner
    QVERIFY(!server.ended());

    owner.kill();
    QVERIFY(owner.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(server.ended(), patience);
}

QTEST_GUILESS_MAIN(tst_NativeServer)
#include "tst_NativeServer.moc"
