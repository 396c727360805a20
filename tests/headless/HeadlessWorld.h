#pragma once
// The headless program and the command line as systemd or an operator over SSH runs them: built
// programs started from outside, with no display, on a launcher folder of their own whose
// Half-Life folder runs the console stand-in as hlds_linux.

#include "StandinLog.h"
#include "TestSupport.h"

#include <QProcess>
#include <QStringList>
#include <vector>

class QTreeWidget;

namespace tw::test {

constexpr int patience = 30000; // only guards against a hanging test

// A copy of the demo folder as the launcher folder, with hlds.cfg naming its Half-Life folder and the
// console stand-in installed there as hlds_linux; a runtime folder (folder locks, control sockets)
// and per-user folders (server-logs) of its own; the stand-ins' start log and signal log.
class HeadlessWorld {
public:
    HeadlessWorld();

    QString launcherFolder() const { return m_demo.root(); }
    QString halfLife() const { return m_demo.halfLife(); }
    QString serverProgram() const { return halfLife() + QStringLiteral("/hlds_linux"); }
    QString dataFolder() const { return m_home.filePath(QStringLiteral("data")); }
    // A UDP port nothing listened on when the world was made: the stand-ins' -port.
    QString port() const { return m_port; }

    // Makes hlds.exe, a copy of the stand-in program at `standin`, the server of the Half-Life folder
    // in place of hlds_linux.
    void useHldsExe(const char* standin) const;
    // Sets rcon_password in the mod's server.cfg (an empty one leaves rcon off); server.cfg's path.
    QString setRconPassword(const QByteArray& password) const;
    // Replaces tarnwick.ini, or hlds.cfg, of the launcher folder.
    void writeOptions(const QByteArray& text) const;
    void writeFolders(const QByteArray& text) const;

    // The environment of a program started by systemd or over SSH: no display, and only the folders
    // of this world; `extra` variables added (the stand-ins' options).
    QProcessEnvironment environment(const QStringList& extra = {}) const;
    // Lets a window made in this test process use the same runtime folder and stand-in logs.
    void useInThisProcess() const;

    // The stand-ins' start records so far, in the order they started.
    std::vector<standin::StartRecord> starts() const;
    qsizetype startCount() const;
    // The lines of the stand-ins that were asked to end ("SIGTERM <pid>").
    QStringList politeEnds() const;
    // The stand-ins running now from this world's Half-Life folder, found among all processes.
    QList<qint64> runningServers() const;

private:
    DemoCopy m_demo;
    QTemporaryDir m_home;    // HOME and the XDG folders
    QTemporaryDir m_runtime; // TARNWICK_RUNTIME_DIR: private to the user, as the real one is
    QTemporaryDir m_logs;    // the stand-ins' logs
    QString m_port;
};

// What a window made in this test process shows: the Server Console's lines, and the names in a
// Players window's list, top to bottom.
QStringList consoleLines(Form1& form);
QStringList playerNames(const QTreeWidget& list);

// A program run to its end.
struct Finished {
    int exitCode = -1; // -1: it crashed or did not start
    QString out;
    QString err;
};
Finished runToEnd(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, const QString& workingFolder);

// The command line of the built launcher (tarnwick status|start|stop|restart) in `workingFolder`.
Finished tarnwickCommand(const HeadlessWorld& world, const QStringList& arguments,
                         const QString& workingFolder);

// tarnwickd running in the background, as its unit runs it. Its standard output is read while the
// test's event loop runs (QTRY_...). Ended, with the stand-ins it left, when the test ends early.
class Headless {
public:
    Headless(const HeadlessWorld& world, const QStringList& arguments, const QString& workingFolder,
             const QStringList& extraEnvironment = {});
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    qint64 pid() const { return m_pid; }
    bool signal(int number) const;
    // Its standard output so far, one entry a line.
    QStringList lines();
    bool ended() const { return m_process.state() == QProcess::NotRunning; }
    // Its exit status once it ended by itself; -1 when it crashed or was killed.
    int exitCode() const;
    // Its standard error so far.
    QString errors();

private:
    const HeadlessWorld& m_world;
    QProcess m_process;
    qint64 m_pid = 0;
    QString m_out;
    QString m_err;
};

} // namespace tw::test
