#pragma once
// The built launcher as an operator runs it: started in a fresh copy of the demo folder (with the
// stand-in server as its hlds.exe) on a given display, looked at and driven only from outside,
// through the X server and xdotool.

#include "XWindows.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace tw::test {

class LauncherProcess {
public:
    // `environment`: the launcher's environment, DISPLAY included (see PrivateDesktop).
    explicit LauncherProcess(const QProcessEnvironment& environment);
    ~LauncherProcess();
    LauncherProcess(const LauncherProcess&) = delete;
    LauncherProcess& operator=(const LauncherProcess&) = delete;

    // Starts the launcher and waits until its main window is on screen; empty when it is, otherwise
    // what went wrong.
    QString start();
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Waits for the launcher to end by itself; false if it still runs after `limitMs`.
    bool waitForEnd(int limitMs);
    // The launcher's main window, found at start-up by its owner pid and its caption.
    xcb_window_t mainWindow() const { return m_mainWindow; }
    QString demoRoot() const { return m_demo.path(); }
    XWindows& x() { return *m_x; }

    // Runs xdotool with `arguments` on the launcher's display; false when it fails.
    bool xdotool(const QStringList& arguments);
    // Double-clicks the middle of `window`, as a pointer would.
    bool doubleClick(xcb_window_t window);
    // The process ids of the stand-in servers running from this launcher's demo copy.
    QList<qint64> servers() const;
    // How many stand-in servers have started from this demo copy (each writes a start record).
    int serverStarts() const;
    // Ends the stand-in servers of this demo copy (and no others).
    void stopServers();

private:
    QTemporaryDir m_demo;
    QProcessEnvironment m_environment;
    QProcess m_process;
    std::unique_ptr<XWindows> m_x;
    xcb_window_t m_mainWindow = XCB_NONE;
};

// Polls `condition` (at most `limitMs`) until it holds; true if it did.
bool eventually(const std::function<bool()>& condition, int limitMs = 20000);
// True if `condition` holds at every poll for `periodMs`: a state that lasts, not one passed through.
bool holds(const std::function<bool()>& condition, int periodMs);

} // namespace tw::test
