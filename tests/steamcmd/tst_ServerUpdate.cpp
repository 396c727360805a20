/*
 * Runs ServerUpdate against the STANDIN_STEAMCMD program, which is steered by the
 * STEAMCMD_STANDIN_* variables: failing or short runs, hanging, the build it installs, and where
 * it logs its arguments and writes its pid. runToEnd starts one request and spins a local event
 * loop until finished. startsIn reads back each run's arguments from the log. init clears every
 * variable and gives each row its own log. The rows cover install retries, refusals before any
 * run, keeping the operator's files, and runs ended midway.
 */
#include "TestSupport.h"
#include "core/steamcmd/ServerUpdate.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <sys/types.h>

using tw::ServerUpdate;
using tw::ServerUpdateRequest;
using tw::ServerUpdateResult;
using tw::SteamCmdProgress;
using tw::test::readFile;
using tw::test::writeFile;
using Kind = ServerUpdateRequest::Kind;

namespace {

// Every variable a test may set; init unsets them all so no row inherits another's settings.
const char* const options[] = {"STEAMCMD_STANDIN_LOG",        "STEAMCMD_STANDIN_FAIL_RUNS",
                               "STEAMCMD_STANDIN_SHORT_RUNS", "STEAMCMD_STANDIN_RUNS",
                               "STEAMCMD_STANDIN_PROGRESS",   "STEAMCMD_STANDIN_HANG",
                               "STEAMCMD_STANDIN_BUILD",      "STEAMCMD_STANDIN_PID"};

// runs is the highest run number seen in progress reports. progressLines counts only reports with
// a percentage, since a negative percent means none.
struct Outcome {
    bool done = false;
    ServerUpdateResult result;
    int runs = 0;
    int progressLines = 0; // progress with a percentage
};

// Runs one install or update to its end; `onProgress` may act on the update meanwhile.
Outcome runToEnd(const ServerUpdateRequest& request,
                 const std::function<void(ServerUpdate&, const SteamCmdProgress&)>& onProgress = {}) {
    ServerUpdate update;
    Outcome outcome;
    QEventLoop loop;
    // The lambdas are connected with update as their context, so the connections end when update
    // is destroyed at the end of runToEnd.
    QObject::connect(&update, &ServerUpdate::progress, &update, [&](const SteamCmdProgress& progress) {
        outcome.runs = std::max(outcome.runs, progress.run);
        if (progress.percent >= 0)
            ++outcome.progressLines;
        if (onProgress)
            onProgress(update, progress);
    });
    QObject::connect(&update, &ServerUpdate::finished, &update, [&](const ServerUpdateResult& result) {
        outcome.done = true;
        outcome.result = result;
        loop.quit();
    });
    // 120000 ms caps the wait; on timeout, done stays false and the test's QVERIFY(outcome.done)
    // fails.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit); // a stuck update fails the test, never hangs it
    update.start(request);
    // finished can come from inside start, as in the refusals, and a quit sent before exec does
    // not end a loop started later. Without this check, such a run would wait the full two
    // minutes.
    if (!outcome.done)
        loop.exec();
    return outcome;
}

// The argument vectors the stand-in was started with, one a run.
QList<QStringList> startsIn(const QString& log) {
    // The log has one argument a line, with "--" closing each run, so the lines a, b, --, c, --
    // give [[a, b], [c]]. Arguments after the last "--" are dropped.
    QList<QStringList> starts;
    QStringList current;
    for (const QString& line : QString::fromUtf8(readFile(log)).split(u'\n', Qt::SkipEmptyParts)) {
        if (line == u"--") {
            starts << current;
            current.clear();
        } else {
            current << line;
        }
    }
    return starts;
}

// The test row's name, as a piece of a file name.
QString tag() {
    // Spaces become dashes, so "first run fails" gives "first-run-fails" for per-row log, folder
    // and pid file names.
    return QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-');
}

bool alive(qint64 pid) {
    // Signal 0 only checks that the process exists. Pids of 0 or below are excluded because kill
    // would then address a process group.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

} // namespace

class ServerUpdateTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void installRunsUntilComplete_data();
    void installRunsUntilComplete();
    void refusedBeforeSteamCmdRuns_data();
    void refusedBeforeSteamCmdRuns();
    void updateKeepsTheOperatorsFiles_data();
    void updateKeepsTheOperatorsFiles();
    void endedMidwayPutsTheFilesBack_data();
    void endedMidwayPutsTheFilesBack();

private:
    ServerUpdateRequest request(Kind kind, const QString& folder) const;
    void install(const QString& folder);

    QTemporaryDir m_dir;
    QString m_log;
};

// A per-row log keeps rows from reading each other's runs. It is removed first so a leftover file
// cannot count as a run, and refusedBeforeSteamCmdRuns depends on that.
void ServerUpdateTest::init() {
    for (const char* name : options)
        qunsetenv(name);
    QVERIFY(m_dir.isValid());
    m_log = m_dir.filePath(QStringLiteral("steamcmd-%1.log").arg(tag()));
    QFile::remove(m_log);
    qputenv("STEAMCMD_STANDIN_LOG", QFile::encodeName(m_log));
}

// Each request starts from the STANDIN_STEAMCMD program and the given folder with the other fields
// at their defaults; the rows change only what they test.
ServerUpdateRequest ServerUpdateTest::request(Kind kind, const QString& folder) const {
    ServerUpdateRequest request;
    request.kind = kind;
    request.steamCmd = QStringLiteral(STANDIN_STEAMCMD);
    request.folder = folder;
    return request;
}

void ServerUpdateTest::install(const QString& folder) {
    const Outcome outcome = runToEnd(request(Kind::Install, folder));
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.message));
}

// Runs stop at success or after at most five: FAIL_RUNS=1 gives 2 runs, SHORT_RUNS=2 (success
// without liblist.gam twice) gives 3, and FAIL_RUNS=9 stops at 5, failing with "ran 5 times".
void ServerUpdateTest::installRunsUntilComplete_data() {
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("told");
    QTest::newRow("first run fails") << QByteArray("STEAMCMD_STANDIN_FAIL_RUNS=1") << true << 2
                                     << QStringLiteral("complete after 2");
    QTest::newRow("success without liblist twice")
        << QByteArray("STEAMCMD_STANDIN_SHORT_RUNS=2") << true << 3 << QStringLiteral("complete after 3");
    QTest::newRow("every run fails") << QByteArray("STEAMCMD_STANDIN_FAIL_RUNS=9") << false << 5
                                     << QStringLiteral("ran 5 times");
}

void ServerUpdateTest::installRunsUntilComplete() {
    QFETCH(QByteArray, option);
    QFETCH(bool, ok);
    QFETCH(int, runs);
    QFETCH(QString, told);
    // The option is split at '=' into a variable name and its value.
    const QList<QByteArray> pair = option.split('=');
    qputenv(pair[0].constData(), pair[1]);
    const QString folder = m_dir.filePath(QStringLiteral("new server %1").arg(tag()));

    const Outcome outcome = runToEnd(request(Kind::Install, folder));
    QVERIFY(outcome.done);
    QCOMPARE(outcome.result.ok, ok);
    QVERIFY2(outcome.result.message.contains(told), qPrintable(outcome.result.message));
    QCOMPARE(outcome.runs, runs);
    // Every run gets the same argument vector, with the folder in native separators and app 90
    // validated. QList(runs, expected) repeats it once per run.
    const QStringList expected = {
        QStringLiteral("+force_install_dir"), QDir::toNativeSeparators(folder), QStringLiteral("+login"),
        QStringLiteral("anonymous"),          QStringLiteral("+app_update"),    QStringLiteral("90"),
        QStringLiteral("validate"),           QStringLiteral("+quit")};
    QCOMPARE(startsIn(m_log), QList<QStringList>(runs, expected));
    const QDir dir(folder);
    // liblist.gam and tarnwick-last-update-cstrike.json exist exactly when the install succeeded.
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("cstrike/liblist.gam"))).isFile(), ok);
    QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("tarnwick-last-update-cstrike.json"))), ok);
    if (!ok)
        QVERIFY2(outcome.result.message.contains(QStringLiteral("0x202")),
                 qPrintable(outcome.result.message));
}

// Each case is refused before SteamCMD starts; case_ picks the setup in refusedBeforeSteamCmdRuns
// and told is text the refusal must contain.
void ServerUpdateTest::refusedBeforeSteamCmdRuns_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("told");
    QTest::newRow("install into a folder with files")
        << int(Kind::Install) << QStringLiteral("not empty") << QStringLiteral("is not empty");
    QTest::newRow("install into a read-only folder")
        << int(Kind::Install) << QStringLiteral("read-only") << QStringLiteral("cannot be written");
    QTest::newRow("update of a read-only folder")
        << int(Kind::Update) << QStringLiteral("read-only server") << QStringLiteral("cannot be written");
    QTest::newRow("no SteamCMD") << int(Kind::Update) << QStringLiteral("no steamcmd")
                                 << QStringLiteral("non-free");
    QTest::newRow("SteamCMD not executable")
        << int(Kind::Update) << QStringLiteral("not executable") << QStringLiteral("not executable");
    QTest::newRow("install into a folder with a quote")
        << int(Kind::Install) << QStringLiteral("quote") << QStringLiteral("holds a quote");
    QTest::newRow("a mod that is a path")
        << int(Kind::Update) << QStringLiteral("mod path") << QStringLiteral("not a mod folder");
}

void ServerUpdateTest::refusedBeforeSteamCmdRuns() {
    QFETCH(int, kind);
    QFETCH(QString, case_);
    QFETCH(QString, told);
    // A small server (hlds_linux and cstrike/server.cfg) is always written to the temporary
    // folder, and into the read-only folder only for the "read-only server" case.
    const std::map<QString, QByteArray> server = {{QStringLiteral("hlds_linux"), "server"},
                                                  {QStringLiteral("cstrike/server.cfg"), "hostname mine\n"}};
    tw::test::ReadOnlyFolder readOnly(
        case_.startsWith(u"read-only server") ? server : std::map<QString, QByteArray>{});
    // A read-only folder that cannot be set up fails the test instead of skipping it.
    QVERIFY2(readOnly.problem().isEmpty(), qPrintable(readOnly.problem()));
    QTemporaryDir folder;
    for (const auto& [name, bytes] : server)
        writeFile(folder.filePath(name), bytes);
    // The data column holds the kind as an int, so it is cast back to Kind here.
    ServerUpdateRequest asked = request(Kind(kind), folder.path());
    if (case_.startsWith(u"read-only"))
        asked.folder = readOnly.path();
    if (case_ == u"no steamcmd")
        asked.steamCmd.clear();
    if (case_ == u"not executable") {
        asked.steamCmd = folder.filePath(QStringLiteral("steamcmd"));
        writeFile(asked.steamCmd, "#!/bin/sh\n");
    }
    // A folder name holding a double quote is refused with "holds a quote" before any run.
    if (case_ == u"quote")
        asked.folder = folder.filePath(QStringLiteral("new\" +quit"));
    // A mod given as a relative path that climbs out of the server folder is refused as not a mod
    // folder.
    if (case_ == u"mod path")
        asked.mod = QStringLiteral("../elsewhere");

    const Outcome outcome = runToEnd(asked);
    QVERIFY(outcome.done);
    QVERIFY(!outcome.result.ok);
    QVERIFY2(outcome.result.message.contains(told), qPrintable(outcome.result.message));
    // init removed the log, so its absence shows SteamCMD never started. server.cfg is untouched
    // and no copies folder was made either.
    QVERIFY(!QFileInfo::exists(m_log)); // SteamCMD never ran
    QCOMPARE(readFile(folder.filePath(QStringLiteral("cstrike/server.cfg"))), QByteArray("hostname mine\n"));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("tarnwick-update-copies"))));
}

// "validate" on the same build rewrites mapcycle.txt and server.cfg, the same build without
// validate rewrites nothing, and build 2 rewrites motd.txt as well. listip.cfg is never rewritten.
void ServerUpdateTest::updateKeepsTheOperatorsFiles_data() {
    QTest::addColumn<bool>("validate");
    QTest::addColumn<QByteArray>("build");
    QTest::addColumn<QStringList>("changed"); // the operator's files the update rewrote
    QTest::newRow("validate") << true << QByteArray("1")
                              << QStringList{QStringLiteral("mapcycle.txt"), QStringLiteral("server.cfg")};
    QTest::newRow("same build") << false << QByteArray("1") << QStringList{};
    QTest::newRow("new build") << false << QByteArray("2")
                               << QStringList{QStringLiteral("mapcycle.txt"), QStringLiteral("motd.txt"),
                                              QStringLiteral("server.cfg")};
}

// The operator's files keep every byte (line ends, bytes that are not UTF-8, no last line end); each
// one the update rewrote has the update's version beside it.
void ServerUpdateTest::updateKeepsTheOperatorsFiles() {
    QFETCH(bool, validate);
    QFETCH(QByteArray, build);
    QFETCH(QStringList, changed);
    const QString folder = m_dir.filePath(QStringLiteral("hl %1").arg(tag()));
    install(folder);
    const QString mod = folder + QStringLiteral("/cstrike/");
    // The contents mix CRLF and LF line ends, bytes that are not UTF-8 and a missing final line
    // end, so any re-encoding or line-end change would fail the byte-for-byte check.
    const std::map<QString, QByteArray> own = {
        {QStringLiteral("server.cfg"), "hostname \"Caf\xe9 \xa7 mine\"\r\nsv_password \"\"\r\n"},
        {QStringLiteral("mapcycle.txt"), "de_dust2\r\nfy_pool_day"},
        {QStringLiteral("motd.txt"), "<html>welcome\n\n</html>"},
        {QStringLiteral("listip.cfg"), "addip 0 10.0.0.1\n"},
    };
    for (const auto& [name, bytes] : own)
        writeFile(mod + name, bytes);

    // STEAMCMD_STANDIN_BUILD sets the build the program installs; the .update files and
    // liblist.gam carry it.
    qputenv("STEAMCMD_STANDIN_BUILD", build);
    ServerUpdateRequest asked = request(Kind::Update, folder);
    asked.validate = validate;
    const Outcome outcome = runToEnd(asked);
    QVERIFY(outcome.done);
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.message));
    // Only the last run is checked for "validate", since the install before it used validate on
    // its own.
    QCOMPARE(startsIn(m_log).last().contains(QStringLiteral("validate")), validate);

    // Every operator's file keeps its bytes. A .update file exists only for the files the update
    // rewrote and holds that build's version.
    for (const auto& [name, bytes] : own) {
        QCOMPARE(readFile(mod + name), bytes);
        const QString update = mod + name + QStringLiteral(".update");
        QCOMPARE(QFileInfo::exists(update), changed.contains(name));
        if (changed.contains(name))
            QVERIFY2(readFile(update).contains(QByteArray(QByteArray("build ") + build)),
                     readFile(update).constData());
    }
    // restored is sorted before comparison because its order is not part of the contract.
    QStringList restored = outcome.result.restored;
    restored.sort();
    QCOMPARE(restored, changed);
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/tarnwick-update-copies")));
    // what is not the operator's is updated
    QVERIFY(readFile(mod + QStringLiteral("liblist.gam"))
                .contains(QByteArray(QByteArray("version \"") + build + '"')));
}

// "through a launch script" wraps the program in a shell script, so cancelling must end the
// client, not only the script. "killed from outside" sends SIGKILL to the client, and its message
// says killed instead of ended.
void ServerUpdateTest::endedMidwayPutsTheFilesBack_data() {
    QTest::addColumn<bool>("throughScript");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("told");
    // SteamCMD's launch script starts the client as its child: cancelling ends both
    QTest::newRow("cancel, through a launch script")
        << true << true << QStringLiteral("was ended during run 1");
    QTest::newRow("cancel") << false << true << QStringLiteral("was ended during run 1");
    QTest::newRow("killed from outside") << false << false << QStringLiteral("was killed during run 1");
}

void ServerUpdateTest::endedMidwayPutsTheFilesBack() {
    QFETCH(bool, throughScript);
    QFETCH(bool, cancel);
    QFETCH(QString, told);
    const QString folder = m_dir.filePath(QStringLiteral("hl %1").arg(tag()));
    install(folder);
    const QString serverCfg = folder + QStringLiteral("/cstrike/server.cfg");
    writeFile(serverCfg, "hostname mine\n");
    // The program writes its pid to this file, which the progress callback reads to find the
    // client to check or kill.
    const QString pidFile = m_dir.filePath(QStringLiteral("pid-%1").arg(tag()));
    qputenv("STEAMCMD_STANDIN_PID", QFile::encodeName(pidFile));
    // HANG keeps the run from ending by itself, and PROGRESS 10 paces it so a downloading report
    // arrives before it finishes.
    qputenv("STEAMCMD_STANDIN_HANG", "1");
    qputenv("STEAMCMD_STANDIN_PROGRESS", "10");

    ServerUpdateRequest asked = request(Kind::Update, folder);
    asked.validate = true;
    if (throughScript) {
        // The script passes its arguments through with "$@" and echoes a line once the client
        // returns; owner-only read, write and execute bits make it runnable.
        asked.steamCmd = m_dir.filePath(QStringLiteral("steamcmd-%1.sh").arg(tag()));
        writeFile(asked.steamCmd, "#!/bin/sh\n\"" STANDIN_STEAMCMD "\" \"$@\"\necho the client ended\n");
        QVERIFY(
            QFile::setPermissions(asked.steamCmd, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    qint64 client = 0;
    bool acted = false;
    // The callback acts once, on the first progress report whose stage is "downloading". It reads
    // the client pid, then either calls update.cancel or kills the client with SIGKILL.
    const Outcome outcome = runToEnd(asked, [&](ServerUpdate& update, const SteamCmdProgress& progress) {
        if (acted || progress.stage != u"downloading")
            return;
        acted = true;
        client = readFile(pidFile).trimmed().toLongLong();
        if (cancel)
            update.cancel();
        else
            ::kill(pid_t(client), SIGKILL);
    });
    QVERIFY(outcome.done);
    QVERIFY(acted);
    QVERIFY(!outcome.result.ok);
    // cancelled is true only when update.cancel was called; a kill from outside is a plain
    // failure.
    QCOMPARE(outcome.result.cancelled, cancel);
    QVERIFY2(outcome.result.message.contains(told), qPrintable(outcome.result.message));
    QVERIFY(client > 0);
    QTRY_VERIFY(!alive(client)); // a killed child of the script is reaped by init
    // Even when a run is ended midway, server.cfg gets the operator's bytes back, the shipped
    // build-1 version sits in server.cfg.update, and the copies folder is gone.
    QCOMPARE(readFile(serverCfg), QByteArray("hostname mine\n"));
    QVERIFY(readFile(serverCfg + QStringLiteral(".update")).contains("shipped with build 1"));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/tarnwick-update-copies")));
}

QTEST_GUILESS_MAIN(ServerUpdateTest)
#include "tst_ServerUpdate.moc"
