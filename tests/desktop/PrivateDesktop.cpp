/*
 * Builds a private X desktop in the constructor: the X server first, then an optional window
 * manager, then a tray host, each polled through a fresh XWindows connection until it shows itself
 * on the display. Every process goes through launch(), which keeps it in m_processes, so the
 * destructor can stop them newest first. A failure stops the setup and leaves its reason in
 * m_problem.
 */
#include "PrivateDesktop.h"

#include "XWindows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <csignal>
#include <functional>
#include <sys/prctl.h>

namespace tw::test {

namespace {
constexpr int startUpLimitMs = 20000;
}

PrivateDesktop::PrivateDesktop(const QStringList& windowManager) {
    // Display numbers far from the usual ones, tried until a server owns one: other test runs on
    // this machine start servers of their own. Once ready, the server writes its number to
    // standard output; a number in use ends it at once.
    static int desktopsMade = 0; // a display just given up may not be free again at once
    // For pid 12345 the first desktop tries :445 to :494 and the second :495 to :544; the pid
    // spreads parallel runs over 400 starting points.
    const int first = 100 + static_cast<int>(QCoreApplication::applicationPid() % 400) + 50 * desktopsMade++;
    for (int number = first; number < first + 50 && m_display.isEmpty(); ++number) {
        QProcess& server =
            launch(QStringLiteral("Xvfb"),
                   {QLatin1Char(':') + QString::number(number), QStringLiteral("-displayfd"),
                    QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // -displayfd 1 makes Xvfb write its number to standard output once ready, the only output
        // launch() keeps readable; a server that exits, such as on a taken number, fails the state
        // check.
        if (server.waitForReadyRead(startUpLimitMs) && server.state() == QProcess::Running)
            m_display = QLatin1Char(':') + QString::number(number);
        else {
            server.kill();
            server.waitForFinished();
            // The failed server is the last entry launch() pushed, so dropping it keeps the
            // destructor from stopping it again.
            m_processes.pop_back();
        }
    }
    if (m_display.isEmpty()) {
        m_problem = QStringLiteral("Xvfb did not start");
        return;
    }

    if (!windowManager.isEmpty()) {
        launch(windowManager.front(), windowManager.mid(1));
        // The window manager counts as ready once it has set _NET_SUPPORTING_WM_CHECK on the root
        // window.
        if (!waitFor([this] { return XWindows(m_display).windowManagerReady(); })) {
            m_problem = windowManager.front() + QStringLiteral(" did not take the screen ") + m_display +
                        (XWindows(m_display).connected() ? QString() : QStringLiteral(" (no connection)"));
            return;
        }
    }
    launch(QStringLiteral("trayer"),
           {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
            QStringLiteral("--width"), QStringLiteral("200"), QStringLiteral("--height"),
            QStringLiteral("24")});
    // trayer counts as ready once a client owns the _NET_SYSTEM_TRAY_S0 selection.
    if (!waitFor([this] { return XWindows(m_display).trayHostReady(); }))
        m_problem = QStringLiteral("trayer did not take the system tray");
}

PrivateDesktop::~PrivateDesktop() {
    // Newest first, so tray host and window manager end before the X server they use; each gets 5
    // s after terminate before it is killed.
    for (auto process = m_processes.rbegin(); process != m_processes.rend(); ++process) {
        (*process)->terminate();
        if (!(*process)->waitForFinished(5000))
            (*process)->kill();
        (*process)->waitForFinished(5000);
    }
}

QProcessEnvironment PrivateDesktop::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // While Xvfb itself is launched m_display is still empty, so its DISPLAY is empty too.
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

QProcess& PrivateDesktop::launch(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (m_display.isEmpty())
        process->setReadChannel(QProcess::StandardOutput);
    else
        process->setStandardOutputFile(QProcess::nullDevice());
    process->setChildProcessModifier(
        [] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }); // no desktop outlives its test
    process->start(program, arguments);
    m_processes.push_back(std::move(process));
    return *m_processes.back();
}

bool PrivateDesktop::waitFor(const std::function<bool()>& ready) {
    const QDeadlineTimer deadline(startUpLimitMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace tw::test
