/*
 * Runs the built launcher for desktop tests. The constructor makes a throwaway demo copy and the
 * launcher's environment, and start() runs the launcher and waits for its main window through
 * XWindows. The other methods drive the launcher with xdotool and find the servers it spawns by
 * scanning /proc. All waiting goes through eventually() and holds(), which sleep 50 ms between
 * checks. The destructor ends the launcher first, then the servers, whether or not the launcher
 * ever ran.
 */
#include "LauncherProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>

namespace tw::test {

// The condition is checked before the deadline, so one already true returns at once; with the
// default 20000 ms that is at most about 400 polls.
bool eventually(const std::function<bool()>& condition, int limitMs) {
    const QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool holds(const std::function<bool()>& condition, int periodMs) {
    const QDeadlineTimer deadline(periodMs);
    // A do-while, so even a zero period checks the condition once; the first failed poll ends it.
    do {
        if (!condition())
            return false;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return true;
}

LauncherProcess::LauncherProcess(const QProcessEnvironment& environment)
    : m_environment(environment) {
    // each stand-in server started from the copy appends its start record here
    m_environment.insert(QStringLiteral("TARNWICK_STANDIN_LOG"),
                         m_demo.filePath(QStringLiteral("standin.log")));
    // a test ended midway (ctest's time limit kills it) leaves neither the launcher nor a server
    // behind for the tests after it: the servers end with this process, the launcher with its parent
    m_environment.insert(QStringLiteral("TARNWICK_STANDIN_OWNER_PID"),
                         QString::number(QCoreApplication::applicationPid()));
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QProcess copy;
    copy.setProcessChannelMode(QProcess::ForwardedChannels);
    // The copy is made synchronously and its result isn't checked here; start() notices a failed
    // copy by the absent hlds.exe.
    copy.start(QStringLiteral(TARNWICK_SOURCE_DIR "/scripts/make-demo-copy"),
               {m_demo.path(), QStringLiteral(TARNWICK_BIN_DIR)});
    copy.waitForFinished();
    m_x = std::make_unique<XWindows>(environment.value(QStringLiteral("DISPLAY")));
}

LauncherProcess::~LauncherProcess() {
    // Terminate first so the launcher can end cleanly, then kill after 10 s; servers are stopped
    // afterwards in every case, as they run as processes of their own.
    if (running()) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    stopServers();
}

QString LauncherProcess::start() {
    if (!m_x->connected())
        return QStringLiteral("no X server at ") + m_environment.value(QStringLiteral("DISPLAY"));
    if (!QFileInfo::exists(m_demo.filePath(QStringLiteral("HalfLife/hlds.exe"))))
        return QStringLiteral("the demo copy has no stand-in server");
    m_process.setProcessEnvironment(m_environment);
    m_process.setWorkingDirectory(m_demo.path());
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(QStringLiteral(TARNWICK_LAUNCHER), {});
    if (!m_process.waitForStarted())
        return QStringLiteral("the launcher did not start: ") + m_process.errorString();
    // Each poll keeps the last viewable window, in tree order, that has the launcher's pid and the
    // caption prefix; m_mainWindow is never reset, so a window found once still counts if a later
    // poll misses it.
    const bool shown = eventually([this] {
        for (xcb_window_t window : m_x->windowsOf(pid(), QStringLiteral("Tarnwick:"))) {
            if (m_x->viewable(window))
                m_mainWindow = window;
        }
        return m_mainWindow != XCB_NONE;
    });
    if (!shown)
        return QStringLiteral("the main window did not appear");
    // Selecting its structure events here lets takeMapEvents() count later maps of the main
    // window.
    m_x->watch(m_mainWindow);
    return {};
}

bool LauncherProcess::waitForEnd(int limitMs) {
    // The state check comes first because waitForFinished() returns false for a process that has
    // already ended.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(limitMs);
}

bool LauncherProcess::xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.setProcessEnvironment(m_environment);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished() && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool LauncherProcess::doubleClick(xcb_window_t window) {
    const auto [width, height] = m_x->size(window);
    // A zero width means the geometry query failed, so no click is sent; for an 800x600 window the
    // pointer goes to 400,300 inside it and button 1 is clicked twice.
    return width > 0 &&
           xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                    QString::number(width / 2), QString::number(height / 2), QStringLiteral("click"),
                    QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
}

QList<qint64> LauncherProcess::servers() const {
    const QString program =
        QFileInfo(m_demo.filePath(QStringLiteral("HalfLife/hlds.exe"))).canonicalFilePath();
    QList<qint64> pids;
    // Each numeric /proc entry is a process; its resolved exe link must equal this copy's resolved
    // hlds.exe, so servers of other demo copies don't match.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == program)
            pids << pid;
    }
    return pids;
}

int LauncherProcess::serverStarts() const {
    QFile log(m_demo.filePath(QStringLiteral("standin.log")));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    // Counts log lines that read exactly end; no log yet gives zero.
    return static_cast<int>(log.readAll().split('\n').count("end"));
}

void LauncherProcess::stopServers() {
    for (qint64 server : servers())
        ::kill(static_cast<pid_t>(server), SIGKILL);
    // Waits up to 10 s for /proc to show no server of this copy; the outcome is not reported.
    eventually([this] { return servers().isEmpty(); }, 10000);
}

} // namespace tw::test
