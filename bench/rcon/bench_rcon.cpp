// The remote console's round trip, against one stand-in hlds.exe that tarnwickd runs from a copy of
// the demo folder (rcon, since hlds.exe takes no standard input):
//  - the socket part: the launcher's RconClient sending "status" until its reply is whole, against
//    raw_rcon doing the same exchange on a raw UDP socket, in this process, alternating;
//  - `tarnwick rcon status`: the whole built program through tarnwickd, against bare_rcon as a
//    program of its own, alternating;
//  - the window beside tarnwickd: Return pressed on the Server Console's "Command:" line with
//    "status" typed, until the reply's first line is in the console's lines, against raw_rcon in
//    this process, alternating.
// Both sides wait the same 150 ms of quiet that ends a reply.
//   bench_rcon [--runs N] [--folder DIR]
//   prints socket_ms, baseline_socket_ms, command_ms, baseline_command_ms, window_ms,
//   baseline_window_ms (medians)
#include "BenchTiming.h"
#include "core/net/RconClient.h"
#include "core/supervision/Supervision.h"
#include "gui/console/ConsoleLines.h"
#include "gui/console/ServerConsole.h"
#include "gui/window/Form1.h"
#include "gui/window/Form1Parts.h"
#include "raw_rcon.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>

using namespace tw;
using namespace tw::bench;

namespace {

const QByteArray password("bench-rcon-pw");

[[noreturn]] void giveUp(const QString& what) {
    std::fprintf(stderr, "bench_rcon: %s\n", qPrintable(what));
    std::exit(1);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        giveUp(QStringLiteral("cannot write ") + path);
}

quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// One command through the client: the milliseconds until its reply was whole.
double clientRoundTrip(RconClient& client) {
    QEventLoop loop;
    bool answered = false;
    const auto replied = QObject::connect(&client, &RconClient::replied, &loop, [&] {
        answered = true;
        loop.quit();
    });
    const auto failed = QObject::connect(&client, &RconClient::failed, &loop, [&] { loop.quit(); });
    const Clock::time_point start = Clock::now();
    client.send(QStringLiteral("status"));
    loop.exec();
    const double ms = millisecondsSince(start);
    QObject::disconnect(replied);
    QObject::disconnect(failed);
    if (!answered)
        giveUp(QStringLiteral("the rcon client got no reply"));
    return ms;
}

// One command typed in the window: the milliseconds from Return until the first line of its reply
// ("hostname: ...", which the echo and the notes never hold) is in the console's lines.
double windowRoundTrip(Form1& form) {
    ServerConsole& console = partsOf(form).console;
    const ConsoleLines& lines = console.lines();
    const int before = lines.rowCount();
    QEventLoop loop;
    bool shown = false;
    const auto look = [&] {
        for (int row = before; row < lines.rowCount() && !shown; ++row)
            shown = lines.line(row).startsWith(QStringLiteral("hostname:"));
        if (shown)
            loop.quit();
    };
    const auto inserted = QObject::connect(&lines, &ConsoleLines::rowsInserted, &loop, look);
    const auto changed = QObject::connect(&lines, &ConsoleLines::dataChanged, &loop, look);
    const auto reset = QObject::connect(&lines, &ConsoleLines::modelReset, &loop, look);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    QLineEdit& line = console.commandLine();
    line.setText(QStringLiteral("status"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    const Clock::time_point start = Clock::now();
    QApplication::sendEvent(&line, &press);
    QApplication::sendEvent(&line, &release);
    if (!shown)
        loop.exec();
    const double ms = millisecondsSince(start);
    QObject::disconnect(inserted);
    QObject::disconnect(changed);
    QObject::disconnect(reset);
    if (!shown)
        giveUp(QStringLiteral("the window showed no reply"));
    return ms;
}

double rawRoundTrip(quint16 port) {
    static char reply[65536];
    const Clock::time_point start = Clock::now();
    if (raw_rcon(port, password.constData(), "status", rconQuietMs, reply, sizeof reply) < 0)
        giveUp(QStringLiteral("the raw exchange got no reply"));
    return millisecondsSince(start);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int runs = intOption(argc, argv, "runs", 21);
    const QString parent =
        QString::fromStdString(textOption(argc, argv, "folder", QDir::tempPath().toStdString()));
    QDir().mkpath(parent);
    QTemporaryDir work(parent + QStringLiteral("/rcon-XXXXXX"));
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/tarnwick-bench-XXXXXX")); // short socket paths
    if (!work.isValid() || !runtime.isValid())
        giveUp(QStringLiteral("cannot make the work folders"));

    // a copy of the demo folder whose server is the stand-in hlds.exe with an rcon password
    const QString launcher = work.filePath(QStringLiteral("launcher"));
    const QString halfLife = launcher + QStringLiteral("/HalfLife");
    if (QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-R"), QStringLiteral(TARNWICK_DEMO_DIR), launcher}) != 0 ||
        !QFile::copy(QStringLiteral(STANDIN_HLDS), halfLife + QStringLiteral("/hlds.exe")))
        giveUp(QStringLiteral("cannot copy the demo folder and the stand-in"));
    QFile(halfLife + QStringLiteral("/hlds.exe"))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const quint16 port = freeUdpPort();
    writeFile(launcher + QStringLiteral("/hlds.cfg"), "\"" + halfLife.toUtf8() + "\",\"\"\r\n");
    writeFile(launcher + QStringLiteral("/tarnwick.ini"),
              "[Server]\nPort=" + QByteArray::number(port) + "\nMap=de_dust\nAlwaysUp=0\n");
    const QString serverCfg = halfLife + QStringLiteral("/cstrike/server.cfg");
    QFile cfg(serverCfg);
    cfg.open(QIODevice::ReadOnly);
    writeFile(serverCfg, cfg.readAll().replace("//rcon_password \r\n",
                                               QByteArray("rcon_password " + password + "\r\n")));

    qputenv("TARNWICK_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath(QStringLiteral("config"))));
    qputenv("TARNWICK_STANDIN_NO_WINDOW", "1");
    qputenv("TARNWICK_STANDIN_PLAYERS", "8");
    qputenv("TARNWICK_STANDIN_RCON_PASSWORD", password);
    qunsetenv("DISPLAY");
    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon.setStandardOutputFile(work.filePath(QStringLiteral("tarnwickd.log")));
    daemon.start(QStringLiteral(TARNWICKD),
                 {QStringLiteral("--start"), QStringLiteral("--folder"), launcher});
    if (!daemon.waitForStarted())
        giveUp(QStringLiteral("cannot start tarnwickd"));

    // the server answers once it has opened its port
    static char reply[65536];
    bool up = false;
    for (int i = 0; i < 600 && !up; ++i) {
        up = raw_rcon(port, password.constData(), "status", rconQuietMs, reply, sizeof reply) >= 0;
        if (!up)
            QThread::msleep(100);
    }
    if (!up)
        giveUp(QStringLiteral("the stand-in never answered"));

    RconClient client({QHostAddress(QHostAddress::LocalHost), port}, password);
    std::vector<double> socketMs, rawMs, commandMs, bareMs;
    for (int i = 0; i < runs; ++i) {
        socketMs.push_back(clientRoundTrip(client));
        rawMs.push_back(rawRoundTrip(port));
    }
    const std::string portText = std::to_string(port);
    for (int i = 0; i < runs; ++i) {
        commandMs.push_back(
            runCommandsMs({{TARNWICK, "rcon", "status", "--folder", launcher.toStdString()}}));
        bareMs.push_back(runCommandsMs({{BARE_RCON, portText, password.toStdString(), "status"}}));
    }

    // a window on the same launcher folder: tarnwickd supervises it, so the window talks through it
    Environment environment;
    environment.launcherFolder = launcher;
    environment.serverLogFolder = work.filePath(QStringLiteral("window-logs"));
    Form1 form(environment);
    form.Form_Load();
    if (partsOf(form).supervision.supervises())
        giveUp(QStringLiteral("the window supervises the folder itself"));
    partsOf(form).console.showConsole();
    std::vector<double> windowMs, rawWindowMs;
    windowRoundTrip(form); // the first connection and the console's first layout are not measured
    for (int i = 0; i < runs; ++i) {
        windowMs.push_back(windowRoundTrip(form));
        rawWindowMs.push_back(rawRoundTrip(port));
    }

    report("socket_ms", median(socketMs));
    report("baseline_socket_ms", median(rawMs));
    report("command_ms", median(commandMs));
    report("baseline_command_ms", median(bareMs));
    report("window_ms", median(windowMs));
    report("baseline_window_ms", median(rawWindowMs));

    daemon.terminate();
    if (!daemon.waitForFinished(15000))
        daemon.kill();
    return 0;
}
