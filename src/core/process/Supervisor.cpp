#include "core/process/Supervisor.h"

#include "core/process/ElapsedTime.h"
#include "core/process/ExitWatch.h"
#include "core/process/FolderServers.h"
#include "core/process/RunStateText.h"
#include "core/process/WindowLookup.h"

#include <algorithm>

namespace tw {

namespace {

bool contains(const std::vector<platform::ProcessHandle>& processes, std::int64_t pid) {
    return std::any_of(processes.begin(), processes.end(),
                       [pid](const platform::ProcessHandle& process) { return process.pid() == pid; });
}

void add(std::vector<platform::ProcessHandle>& processes, const platform::ProcessHandle& process) {
    if (!contains(processes, process.pid()))
        processes.push_back(process);
}

} // namespace

Supervisor::Supervisor(SupervisorSetup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_brake(m_setup.timings.brake) {
    if (!m_setup.startProcess)
        m_setup.startProcess = platform::startProcess;
    if (!m_setup.halfLifePath)
        m_setup.halfLifePath = [] { return QString(); };
    m_watchdog.setInterval(m_setup.timings.tick);
    m_schedule.setInterval(m_setup.timings.tick);
    m_launchWait.setInterval(m_setup.timings.launchWait);
    m_stopGrace.setInterval(m_setup.timings.stopGrace);
    for (QTimer* once : {&m_launchWait, &m_brakeWait, &m_stopGrace})
        once->setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &Supervisor::watchdogTick);
    connect(&m_watchdog, &QTimer::timeout, this, &Supervisor::watchdogTicked);
    connect(&m_schedule, &QTimer::timeout, this, &Supervisor::scheduleTickDue);
    connect(&m_launchWait, &QTimer::timeout, this, &Supervisor::launchWaitOver);
    connect(&m_brakeWait, &QTimer::timeout, this, [this] { launchFrom(Origin::Watchdog); });
    connect(&m_stopGrace, &QTimer::timeout, this, &Supervisor::endHardAfterGrace);
}

Supervisor::~Supervisor() = default; // the server keeps running; its exit watch closes the handles

QDateTime Supervisor::now() const {
    return m_setup.now ? m_setup.now() : QDateTime::currentDateTime();
}

void Supervisor::operatorStart(StartMode mode) {
    if (mode == StartMode::Now && !m_reporting) {
        refresh();
        if (serverUp()) {
            reportFailure(alreadyRunningText()); // the caption keeps telling what runs
            return;
        }
    }
    m_brake.reset();
    m_restarts = 0;
    m_lastRestart = {};
    m_brakeWait.stop();
    tellRunning();
    switch (mode) {
    case StartMode::Now:
        launchFrom(Origin::Operator);
        break;
    case StartMode::KeepUp: // the watchdog's first tick starts the server
        if (!m_watchdog.isActive())
            m_watchdog.start();
        break;
    case StartMode::Schedule: // the schedule starts the server inside its window
        if (!m_schedule.isActive())
            m_schedule.start();
        break;
    case StartMode::Elsewhere:
        break;
    }
}

bool Supervisor::launch() {
    return launchFrom(Origin::Operator);
}

bool Supervisor::launchFrom(Origin origin) {
    if (m_reporting)
        return false; // never a second message over the first
    refresh();
    if (serverUp()) { // never two servers of one folder
        if (origin == Origin::Operator)
            reportFailure(alreadyRunningText());
        return false;
    }
    const bool restart = origin == Origin::Watchdog && m_hadServer;
    const ServerStart start = m_setup.serverStart ? m_setup.serverStart() : ServerStart{};
    m_startTime = now();
    std::optional<platform::StartedProcess> started;
    if (start.request)
        started = m_setup.startProcess(*start.request);
    if (!started || started->pid <= 0) {
        m_brake.noteRun(std::chrono::milliseconds{0}); // a start that fails is the quickest exit
        reportFailure(start.request ? startErrorText() : start.problem);
        return false;
    }
    if (restart) {
        ++m_restarts;
        m_lastRestart = now();
    }
    record(*started, platform::holdStartedProcess(*started), true);
    emit processStarted(started->pid);
    if (restart)
        tellRunning();
    m_launchWait.start();
    return true;
}

void Supervisor::record(const platform::StartedProcess& process, platform::ProcessHandle held,
                        bool startedHere) {
    m_server = process;
    m_held = std::move(held);
    m_startedHere = startedHere;
    m_window = 0;
    m_hadServer = true;
    m_runClock.start();
    if (!startedHere)
        return;
    m_exitWatch = std::make_unique<ExitWatch>(process);
    connect(m_exitWatch.get(), &ExitWatch::ended, this, &Supervisor::exitNoticed);
}

void Supervisor::forgetServer() {
    if (m_server && m_startedHere)
        platform::processHasEnded(*m_server); // collects it
    if (m_exitWatch) {
        // Deleted (and its handles closed) only after this event: a new server started now gets
        // a handle of another number, so nothing meant for the old one reaches the new watch.
        m_exitWatch->disarm();
        m_exitWatch.release()->deleteLater();
    }
    m_server.reset();
    m_held = {};
    m_window = 0;
    m_launchWait.stop();
}

bool Supervisor::settleEndedServer() {
    if (!m_server || !platform::hasEnded(m_held)) // the handle tells, not a number reused meanwhile
        return false;
    ServerEnd end;
    end.pid = m_server->pid;
    end.ran = std::chrono::milliseconds(m_runClock.isValid() ? m_runClock.elapsed() : 0);
    end.reason = contains(m_hung, end.pid)     ? ServerEndReason::Hung
                 : contains(m_ending, end.pid) ? ServerEndReason::Asked
                                               : ServerEndReason::Crashed;
    const bool ownRun = m_startedHere;
    const auto isEnded = [&end](const platform::ProcessHandle& server) { return server.pid() == end.pid; };
    std::erase_if(m_ending, isEnded);
    std::erase_if(m_hung, isEnded);
    forgetServer();
    // A hang counts as a quick exit whatever the run's length, so a server that always hangs is
    // braked as one that always crashes. What the launcher asked to end is no crash.
    if (end.reason == ServerEndReason::Hung)
        m_brake.noteQuickExit();
    else if (ownRun && end.reason == ServerEndReason::Crashed)
        m_brake.noteRun(end.ran);
    end.quickExits = m_brake.quickExits();
    emit processEnded(end.pid);
    emit serverEnded(end);
    return true;
}

void Supervisor::exitNoticed() {
    if (settleEndedServer() && m_watchdog.isActive())
        restartOrBrake(); // at once, not at the next tick
}

void Supervisor::restartOrBrake() {
    if (m_brakeWait.isActive())
        return;
    const std::chrono::milliseconds wait = m_brake.nextWait();
    if (wait.count() == 0) {
        launchFrom(Origin::Watchdog);
        return;
    }
    emit stateTextChanged(restartingText(wait, m_brake.quickExits()));
    m_brakeWait.start(wait);
    emit restartBraked(wait, m_brake.quickExits());
}

void Supervisor::refresh() {
    settleEndedServer();
    if (!m_server)
        adoptFolderServer();
}

bool Supervisor::adoptFolderServer() {
    std::vector<platform::ProcessHandle> servers = serversOfFolder(m_setup.halfLifePath());
    if (servers.empty())
        return false;
    platform::StartedProcess found;
    found.pid = servers.front().pid();
    record(found, std::move(servers.front()), false);
    recordWindow();
    emit processAdopted(found.pid);
    return true;
}

void Supervisor::recordWindow() {
    if (!m_server || m_window != 0)
        return;
    const std::vector<platform::TopWindow> windows = platform::topLevelWindows();
    m_window = WindowOfProcess(windows, m_server->pid);
    // a server the launcher did not start itself may own no window it can be matched by
    if (m_window == 0 && !m_startedHere)
        m_window = FindWindowByTitle(windows, serverWindowSearchText());
}

void Supervisor::launchWaitOver() {
    if (!m_server || platform::hasEnded(m_held))
        return;
    recordWindow();
    emit serverStarted();
}

void Supervisor::watchdogTick() {
    if (m_reporting || m_launchWait.isActive())
        return; // a start is under way or telling why it failed
    refresh();
    if (serverUp()) {
        recordWindow(); // a window that appeared after the launch wait
        return;
    }
    restartOrBrake();
}

void Supervisor::applySchedule(bool open) {
    refresh();
    if (open) {
        if (!serverUp() && !m_watchdog.isActive())
            m_watchdog.start(); // its next tick starts the server and keeps it up
        return;
    }
    // A server this launcher did not start (run by hand, or by ServerDoc) is not the schedule's.
    if (serverUp() && m_startedHere) {
        stop();
        m_schedule.start(); // keep evaluating, so the server returns when the schedule opens
    }
}

void Supervisor::suspend() {
    m_watchdog.stop();
    m_schedule.stop();
    m_brakeWait.stop(); // it would start the server of whatever folder is set by then
}

void Supervisor::stop() {
    m_watchdog.stop();
    m_schedule.stop();
    m_brakeWait.stop();
    m_launchWait.stop();
    emit stateTextChanged(idleText());
    endServers();
    m_hadServer = false;
}

// This user's servers of the folder and the recorded server, each held by its handle.
std::vector<platform::ProcessHandle> Supervisor::serversToEnd() {
    std::vector<platform::ProcessHandle> servers;
    if (m_server && !platform::hasEnded(m_held))
        servers.push_back(m_held);
    for (const platform::ProcessHandle& found : serversOfFolder(m_setup.halfLifePath()))
        add(servers, found);
    return servers;
}

void Supervisor::endServers() {
    const std::vector<platform::ProcessHandle> servers = serversToEnd();
    if (servers.empty())
        return;
    for (const platform::ProcessHandle& server : servers) {
        platform::askToEnd(server);
        add(m_ending, server);
    }
    m_window = 0;
    m_stopGrace.start();
}

void Supervisor::endHungServers() {
    for (const platform::ProcessHandle& server : serversToEnd())
        add(m_hung, server);
    endServers();
}

void Supervisor::endHardAfterGrace() {
    // each through its handle: one that ended meanwhile, or runs another program now, is left alone
    for (const platform::ProcessHandle& server : m_ending)
        platform::endHard(server);
    // The recorded server's end is still to be told, with the reason it was ended for.
    const auto notRecorded = [this](const platform::ProcessHandle& server) {
        return !m_server || server.pid() != m_server->pid;
    };
    std::erase_if(m_ending, notRecorded);
    std::erase_if(m_hung, notRecorded);
}

void Supervisor::reportFailure(const QString& message) {
    m_reporting = true;
    emit startFailed(message);
    m_reporting = false;
}

void Supervisor::tellRunning() {
    emit stateTextChanged(runningText(m_restarts, m_lastRestart.time()));
}

QString Supervisor::uptimeText() const {
    return tw::uptimeText(m_startTime, now()) + restartsNote(m_restarts, m_lastRestart.time());
}

} // namespace tw
