// tarnwickd, the launcher without a window, supervising the console stand-in installed as
// hlds_linux, with "Always Up" in its launcher folder's tarnwick.ini ("Restart If Hung" left off, as
// shipped), against bare Qt programs run beside it. Nothing here has a display: DISPLAY and
// WAYLAND_DISPLAY are taken out of the environment of every program started.
//  - memory: VmRSS of tarnwickd at the end of the window below, against bare_control_server (a bare
//    QCoreApplication with a QLocalServer listening), read at the same moment;
//  - CPU: the time tarnwickd spends on the processor (user + system, all its threads) over a window
//    of --seconds that opens 5 s after its server came up, against bare_timer (a bare
//    QCoreApplication with one 5-s timer) over the same window. Read from the kernel's CPU clock of
//    each process, to the nanosecond: the same sum as utime + stime in /proc/PID/stat, whose 10 ms
//    ticks are coarser than all the baseline spends;
//  - `tarnwick status`: the whole built program asking tarnwickd, against bare_control_client
//    asking bare_control_server; --status-runs of each, alternating;
//  - crash -> new server process: the stand-in is killed --kills times; from the kill until the new
//    stand-in has written its start record (seen through inotify, so an upper bound: the record
//    comes after the exec and the stand-in's loading). The shipped brake holds a third quick crash
//    in a row back by 30 s, which is the brake's own figure, not a restart's: after every second
//    kill, tarnwickd is told `tarnwick restart`, the operator's restart that clears it.
//  - crash -> alert received: the webhook of tarnwick.ini points at a receiver on loopback in this
//    program, which notes when each whole request has come in. A restart by the operator closes the
//    incident, so each kill that follows one opens a new incident and sends one "crashed" alert; the
//    time from that kill to the alert's arrival, for the first ten (the rate limit's allowance of ten
//    in ten minutes). The crash -> new server process figure above is measured with these alerts on;
//    it is also given apart for the kills that open an incident (an alert on its way while the server
//    is started again) and for those within one (no alert), so an alert's cost to the restart shows.
//
//   bench_headless [--seconds S] [--status-runs N] [--kills N] [--folder DIR]
//   prints rss_kb, baseline_rss_kb, cpu_ms, baseline_cpu_ms, status_ms, baseline_status_ms (medians),
//   process_ms (median), slowest_process_ms, alert_ms (median), slowest_alert_ms, and
//   process_alerting_ms and process_quiet_ms (medians)
#include "BenchTiming.h"
#include "StandinLog.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace tw::bench;
namespace fs = std::filesystem;

namespace {

constexpr int patienceMs = 60'000; // far beyond any goal: only a program that never gets there
constexpr auto settle = std::chrono::seconds(5);
constexpr auto serverSettles = std::chrono::milliseconds(200); // between a start and the next kill

std::vector<pid_t> started;    // ended when the benchmark ends, however it ends
std::vector<fs::path> ownDirs; // removed then

void endProcess(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 1500; ++i) { // tarnwickd first stops its server, politely
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(10'000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

void endAll() {
    while (!started.empty()) {
        endProcess(started.back());
        started.pop_back();
    }
    std::error_code ignored;
    for (const fs::path& dir : ownDirs)
        fs::remove_all(dir, ignored);
}

[[noreturn]] void giveUp(const std::string& what) {
    std::fprintf(stderr, "bench_headless: %s\n", what.c_str());
    std::exit(1); // endAll runs at exit
}

// Starts `argv` with its output appended to `output`; the pid.
pid_t start(const std::vector<std::string>& argv, const fs::path& output) {
    std::vector<char*> words;
    for (const std::string& word : argv)
        words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        giveUp("cannot start " + argv.front());
    started.push_back(pid);
    return pid;
}

fs::path ownTempDir(const fs::path& parent, const char* stem) {
    std::string name = (parent / (std::string(stem) + "XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) // mode 0700
        giveUp("cannot make a folder in " + parent.string());
    ownDirs.emplace_back(name);
    return name;
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!(out << text) || !(out.flush()))
        giveUp("cannot write " + path.string());
}

// A UDP port nothing on this machine listens on now, so no other stand-in answers for ours.
int freeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        giveUp("no free UDP port");
    ::close(fd);
    return ntohs(address.sin_port);
}

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    giveUp("no VmRSS for pid " + std::to_string(pid));
}

// The processor time the whole process `pid` has used so far.
double cpuMs(pid_t pid) {
    clockid_t clock{};
    timespec used{};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        giveUp("cannot read the CPU time of pid " + std::to_string(pid));
    return double(used.tv_sec) * 1000.0 + double(used.tv_nsec) / 1e6;
}

// The stand-in's start records as they are written: inotify wakes the reader at each write.
class StartRecords {
public:
    explicit StartRecords(fs::path log)
        : m_log(std::move(log)) {
        writeFile(m_log, {});
        m_watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (m_watch < 0 || ::inotify_add_watch(m_watch, m_log.c_str(), IN_MODIFY) < 0)
            giveUp("cannot watch " + m_log.string());
    }
    ~StartRecords() { ::close(m_watch); }
    StartRecords(const StartRecords&) = delete;
    StartRecords& operator=(const StartRecords&) = delete;

    std::size_t count() const { return m_records.size(); }
    std::int64_t lastPid() const { return m_records.empty() ? 0 : m_records.back().pid; }

    // Waits until there are more than `count` records; the moment the write that completed them was
    // noticed.
    Clock::time_point waitBeyond(std::size_t count) {
        const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(patienceMs);
        if (readBeyond(count)) // written before the wait began
            return Clock::now();
        Clock::time_point noticed;
        do {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now());
            if (left.count() <= 0)
                giveUp("no server started within " + std::to_string(patienceMs / 1000) + " s");
            pollfd fd{m_watch, POLLIN, 0};
            ::poll(&fd, 1, int(left.count()));
            noticed = Clock::now();
            char events[4096];
            while (::read(m_watch, events, sizeof events) > 0) {
            }
        } while (!readBeyond(count));
        return noticed;
    }

private:
    bool readBeyond(std::size_t count) {
        try {
            m_records = tw::standin::readStartRecords(m_log.string());
        } catch (const std::runtime_error&) {
            return false; // read halfway through a write; its end wakes the watch again
        }
        return m_records.size() > count;
    }

    fs::path m_log;
    int m_watch = -1;
    std::vector<tw::standin::StartRecord> m_records;
};

// A webhook receiver on loopback: each whole request that carries a "crashed" event is noted with the
// moment its last byte came in, and answered 204.
class AlertReceiver {
public:
    AlertReceiver() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            giveUp("cannot listen for the webhook");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~AlertReceiver() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    AlertReceiver(const AlertReceiver&) = delete;
    AlertReceiver& operator=(const AlertReceiver&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/alerts"; }

    // Waits until more than `count` crash alerts have come; the moment the last of them came in.
    Clock::time_point waitBeyond(std::size_t count) {
        std::unique_lock lock(m_mutex);
        if (!m_arrived.wait_for(lock, std::chrono::milliseconds(patienceMs),
                                [&] { return m_crashes.size() > count; }))
            giveUp("no crash alert came within " + std::to_string(patienceMs / 1000) + " s");
        return m_crashes[count];
    }
    std::size_t count() {
        const std::lock_guard lock(m_mutex);
        return m_crashes.size();
    }

private:
    void serve() {
        while (!m_stop) {
            pollfd fd{m_listener, POLLIN, 0};
            if (::poll(&fd, 1, 100) <= 0)
                continue;
            const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            std::string request;
            if (readRequest(peer, request) && request.find(R"("event":"crashed")") != std::string::npos) {
                const Clock::time_point arrived = Clock::now();
                const std::lock_guard lock(m_mutex);
                m_crashes.push_back(arrived);
                m_arrived.notify_all();
            }
            constexpr std::string_view answer = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
            [[maybe_unused]] const ssize_t sent = ::send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(peer);
        }
    }

    // The head and the body its Content-Length announces; false when the peer stops short.
    static bool readRequest(int peer, std::string& request) {
        std::size_t whole = std::string::npos;
        char buffer[4096];
        while (whole == std::string::npos || request.size() < whole) {
            pollfd fd{peer, POLLIN, 0};
            if (::poll(&fd, 1, 5000) <= 0)
                return false;
            const ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            request.append(buffer, std::size_t(got));
            const std::size_t headEnd = request.find("\r\n\r\n");
            if (whole == std::string::npos && headEnd != std::string::npos) {
                const std::size_t field = request.find("Content-Length:");
                const std::size_t body = field < headEnd ? std::stoul(request.substr(field + 15)) : 0;
                whole = headEnd + 4 + body;
            }
        }
        return true;
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Clock::time_point> m_crashes;
};

} // namespace

int main(int argc, char* argv[]) {
    const int seconds = intOption(argc, argv, "seconds", 600);
    const int statusRuns = intOption(argc, argv, "status-runs", 21);
    const int kills = intOption(argc, argv, "kills", 20);
    const fs::path parent = textOption(argc, argv, "folder", "/tmp");
    if (seconds < 1 || statusRuns < 1 || kills < 1) {
        std::fprintf(stderr,
                     "usage: bench_headless [--seconds S] [--status-runs N] [--kills N] [--folder DIR]\n");
        return 2;
    }
    std::atexit(endAll);

    // a copy of the demo folder as the launcher folder, the stand-in as its Half-Life folder's server
    const fs::path work = ownTempDir(fs::absolute(parent), "headless-");
    const fs::path launcher = work / "launcher";
    const fs::path halfLife = launcher / "HalfLife";
    std::error_code failed;
    fs::copy(TARNWICK_DEMO_DIR, launcher, fs::copy_options::recursive, failed);
    if (!failed)
        fs::copy_file(STANDIN_HLDS_LINUX, halfLife / "hlds_linux", failed);
    if (failed)
        giveUp("cannot copy the demo folder and the stand-in: " + failed.message());
    fs::permissions(halfLife / "hlds_linux", fs::perms::owner_all, fs::perm_options::replace);
    writeFile(launcher / "hlds.cfg", "\"" + halfLife.string() + "\",\"\"\r\n");
    AlertReceiver alerts;
    writeFile(launcher / "tarnwick.ini",
              "[Server]\nPort=" + std::to_string(freeUdpPort()) +
                  "\nMap=de_dust\nAlwaysUp=1\n[Alerts]\nWebhookUrl=" + alerts.url() + "\nFormat=json\n");

    // the control sockets in a short private folder (a socket path is at most 107 bytes)
    const fs::path runtime = ownTempDir(fs::temp_directory_path(), "tarnwick-bench-");
    StartRecords records(work / "standin.log");
    ::setenv("TARNWICK_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("TARNWICK_STANDIN_LOG", (work / "standin.log").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1); // the server logs
    ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TARNWICK_STANDIN_EXIT_AT_ONCE",
          "TARNWICK_STANDIN_EXIT_AFTER_MS", "TARNWICK_STANDIN_CRASH_AFTER_MS", "TARNWICK_STANDIN_PRINT_LINES",
          "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);

    const pid_t daemon = start({TARNWICKD, "--start", "--folder", launcher.string()}, work / "tarnwickd.log");
    records.waitBeyond(0); // Always Up: the watchdog's first tick starts the server
    const std::string bareSocket = (runtime / "bare.sock").string();
    const pid_t bareServer = start({BARE_CONTROL_SERVER, bareSocket}, work / "bare_control_server.log");
    const pid_t bareTimer = start({BARE_TIMER}, work / "bare_timer.log");

    // --- memory and CPU over the window, both programs at once
    std::this_thread::sleep_for(settle);
    const double ours0 = cpuMs(daemon), base0 = cpuMs(bareTimer);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double oursCpu = cpuMs(daemon) - ours0, baseCpu = cpuMs(bareTimer) - base0;
    const long oursRss = residentKb(daemon), baseRss = residentKb(bareServer);
    records.waitBeyond(0);
    if (records.count() != 1)
        giveUp("the server was started again during the window: see " + (work / "tarnwickd.log").string());

    // --- the status command, alternating with the bare client
    std::vector<double> statusMs, bareStatusMs;
    for (int i = 0; i < statusRuns; ++i) {
        statusMs.push_back(runCommandsMs({{TARNWICK, "status", "--folder", launcher.string()}}));
        bareStatusMs.push_back(runCommandsMs({{BARE_CONTROL_CLIENT, bareSocket}}));
    }

    // --- crash -> new server process, and crash -> alert received
    constexpr std::size_t alertAllowance = 10; // the rate limit's messages in ten minutes
    std::vector<double> processMs, alertMs;
    std::vector<double> alertingMs, quietMs; // crash -> new process, with and without an alert on its way
    for (int crash = 0; crash < kills; ++crash) {
        if (crash > 0 && crash % 2 == 0) {
            const std::size_t before = records.count();
            runCommandsMs({{TARNWICK, "restart", "--folder", launcher.string()}});
            records.waitBeyond(before);
        }
        std::this_thread::sleep_for(serverSettles);
        const std::size_t before = records.count();
        const auto crashed = pid_t(records.lastPid());
        const std::size_t alertsBefore = alerts.count();
        const Clock::time_point killed = Clock::now();
        ::kill(crashed, SIGKILL);
        const Clock::time_point restarted = records.waitBeyond(before);
        const double processTook = std::chrono::duration<double, std::milli>(restarted - killed).count();
        processMs.push_back(processTook);
        (crash % 2 == 0 ? alertingMs : quietMs).push_back(processTook);
        if (crash % 2 == 0 && alertsBefore < alertAllowance) // a new incident: its one alert
            alertMs.push_back(
                std::chrono::duration<double, std::milli>(alerts.waitBeyond(alertsBefore) - killed).count());
    }
    if (alertMs.empty() || quietMs.empty())
        giveUp("no crash alert was measured");
    const auto server = pid_t(records.lastPid());
    endProcess(daemon); // stops its server as Stop Server does
    std::erase(started, daemon);
    if (::kill(server, 0) == 0)
        ::kill(server, SIGKILL);

    report("seconds", seconds);
    report("rss_kb", double(oursRss));
    report("baseline_rss_kb", double(baseRss));
    report("cpu_ms", oursCpu);
    report("baseline_cpu_ms", baseCpu);
    report("status_ms", median(statusMs));
    report("baseline_status_ms", median(bareStatusMs));
    report("kills", kills);
    report("process_ms", median(processMs));
    report("slowest_process_ms", largest(processMs));
    report("alerts", double(alertMs.size()));
    report("alert_ms", median(alertMs));
    report("slowest_alert_ms", largest(alertMs));
    report("process_alerting_ms", median(alertingMs));
    report("process_quiet_ms", median(quietMs));
    return 0;
}
