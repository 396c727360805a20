#pragma once

#include "core/process/CrashBrake.h"
#include "core/process/ServerStart.h"
#include "core/process/Starters.h"
#include "platform/Platform.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

class ExitWatch;

// How long the supervisor waits for what. The shipped values are the defaults; tests shorten them.
struct SupervisorTimings {
    std::chrono::milliseconds tick{5000};       // keep-up watchdog (Timer3) and schedule tick (Timer2)
    std::chrono::milliseconds launchWait{3000}; // from a start to the look for the server's window
    std::chrono::milliseconds stopGrace{5000};  // from the polite request to end to the hard end
    BrakeTimings brake;
};

// Why a server of this folder ended.
enum class ServerEndReason {
    Asked,   // the launcher asked it to end (Stop, the schedule, ServerDoc's server ended by Stop)
    Crashed, // it ended by itself
    Hung     // the launcher ended it for not answering
};

// A server's end as the supervisor saw it: the brake has already counted it in `quickExits`.
struct ServerEnd {
    std::int64_t pid = 0;
    ServerEndReason reason = ServerEndReason::Crashed;
    std::chrono::milliseconds ran{0}; // from its start (or adoption) to its end
    int quickExits = 0;               // quick exits in a row, this one included
};

// What the supervisor needs from the world around it. Null functions fall back to the real ones.
struct SupervisorSetup {
    SupervisorTimings timings;
    std::function<QDateTime()> now;           // local date and time
    std::function<QString()> halfLifePath;    // the folder whose servers this launcher looks after
    std::function<ServerStart()> serverStart; // what to start, read when a start happens
    ProcessStarter startProcess;
};

// Looks after the dedicated server of one Half-Life folder: starts it, watches its process, keeps it
// up, brakes a crash loop, stops it, and applies the schedule's decisions. It holds no widgets; the
// window drives it through the commands below and shows what it reports through its signals.
//
// The server counts as up while a process of it lives: the one this launcher started, or an hlds.exe
// of this folder that the launcher did not start (already running, or ServerDoc's child). Window
// titles decide nothing about that; a server's window is only recorded, by its owner process first.
class Supervisor final : public QObject {
    Q_OBJECT
public:
    // How the operator's "Start Server" runs the server.
    enum class StartMode {
        Now,      // one start at once
        KeepUp,   // the watchdog starts it at its first tick and keeps it up
        Schedule, // the schedule tick decides when it runs
        Elsewhere // another program (ServerDoc) runs it; nothing is watched
    };

    explicit Supervisor(SupervisorSetup setup, QObject* parent = nullptr);
    ~Supervisor() override;

    // The operator's "Start Server": tells "Tarnwick: Running", forgets earlier quick exits and
    // restarts, and runs the server as `mode` says. A start while this folder's server runs is refused.
    void operatorStart(StartMode mode);
    // One start at once unless this folder's server runs (LaunchServer). False when nothing started.
    bool launch();
    // The operator's "Stop Server": both ticks off, no restart pending, "Tarnwick: Idle", and this
    // folder's servers asked to end, then ended hard after the grace time. Never waits.
    void stop();
    // Ends this folder's servers as stop() does, and nothing else: the ticks stay as they are.
    void endServers();
    // Ends this folder's servers as endServers() does because they stopped answering: their end is
    // told as hung and counts as a quick exit for the crash-loop brake.
    void endHungServers();
    // One keep-up tick (Timer3): a server that is gone is started again; a window that appeared
    // late is recorded.
    void watchdogTick();
    // The schedule tick's verdict: open keeps the server up, closed stops a server this launcher
    // started and keeps the schedule armed.
    void applySchedule(bool open);

    // Neither tick nor a braked restart acts from now on (a closed window, another folder); a running
    // server keeps running.
    void suspend();

    // True while the keep-up watchdog runs ("Always Up", or the schedule's open window).
    bool keepsUp() const { return m_watchdog.isActive(); }
    // True while the schedule tick runs (armed by "Start Server" with the schedule enabled).
    bool schedules() const { return m_schedule.isActive(); }

    // The server the launcher looks after: its process id (0 when none), its top-level window
    // (0 while none is known) and the moment of the last start (invalid before the first one).
    std::int64_t serverPid() const { return m_server ? m_server->pid : 0; }
    std::uintptr_t serverWindow() const { return m_window; }
    QDateTime serverStartTime() const { return m_startTime; }
    // Brings the record up to date: a recorded server that has ended is forgotten (and its end
    // told), and with none recorded, a server of this folder that the launcher did not start is
    // looked after from now on.
    void refresh();
    // True while a server of this folder is recorded: as of the last refresh() or supervisor event.
    bool serverUp() const { return m_server.has_value(); }
    // Restarts since the operator's last start, and the quick exits in a row.
    int restarts() const { return m_restarts; }
    int quickExits() const { return m_brake.quickExits(); }
    // "D Days, H Hours, M Minutes, and S Seconds" since the last start, with the restarts when any.
    QString uptimeText() const;

signals:
    // Caption and tray tip: "Tarnwick: Running", "Tarnwick: Idle", the restarts or a braked restart.
    void stateTextChanged(const QString& text);
    // A start's launch wait is over and its server lives: the window goes to the notification area.
    void serverStarted();
    // A server process was started (before its launch wait).
    void processStarted(std::int64_t pid);
    // A server of this folder that the launcher did not start is looked after from now on.
    void processAdopted(std::int64_t pid);
    // The recorded server process has ended.
    void processEnded(std::int64_t pid);
    // Why and after how long a server of this folder ended; told right after processEnded.
    void serverEnded(const tw::ServerEnd& end);
    // Nothing could be started; `message` tells the operator why.
    void startFailed(const QString& message);
    // A crash loop: the next start waits `wait` after `quickExits` quick exits in a row.
    void restartBraked(std::chrono::milliseconds wait, int quickExits);
    // The schedule tick is due: the window evaluates the schedule and calls applySchedule.
    void scheduleTickDue();
    // The keep-up watchdog's timer ticked (Timer3), and its tick has run.
    void watchdogTicked();

private:
    enum class Origin { Operator, Watchdog };
    bool launchFrom(Origin origin);
    void record(const platform::StartedProcess& process, platform::ProcessHandle held, bool startedHere);
    void forgetServer();
    void launchWaitOver();
    void exitNoticed();
    // Forgets a recorded server whose process has ended; true when there was one.
    bool settleEndedServer();
    void restartOrBrake();
    void reportFailure(const QString& message);
    void recordWindow();
    bool adoptFolderServer();
    std::vector<platform::ProcessHandle> serversToEnd();
    void endHardAfterGrace();
    void tellRunning();
    QDateTime now() const;

    SupervisorSetup m_setup;
    QTimer m_watchdog;   // Timer3
    QTimer m_schedule;   // Timer2
    QTimer m_launchWait; // single shot after each start
    QTimer m_brakeWait;  // single shot: the braked restart
    QTimer m_stopGrace;  // single shot: the hard end after a polite request
    std::optional<platform::StartedProcess> m_server;
    platform::ProcessHandle m_held; // the recorded server, by identity: checked before every signal
    bool m_startedHere = false;     // the recorded server is this launcher's own child
    std::unique_ptr<ExitWatch> m_exitWatch;
    std::uintptr_t m_window = 0;
    bool m_hadServer = false; // a server ran since the last start or stop: the next start is a restart
    QDateTime m_startTime;
    QElapsedTimer m_runClock;
    CrashBrake m_brake;
    int m_restarts = 0;
    QDateTime m_lastRestart;
    bool m_reporting = false;                      // a start failure is being shown
    std::vector<platform::ProcessHandle> m_ending; // asked to end, ended hard after the grace time
    std::vector<platform::ProcessHandle> m_hung;   // of those, the ones ended for not answering
};

} // namespace tw
