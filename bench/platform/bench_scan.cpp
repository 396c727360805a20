// One scan of the desktop as the launcher's timers do it (topLevelWindows + runningProcesses) on a
// crowded machine: extra top-level windows and extra processes made by this program itself.
// Prints medians in milliseconds for the scan and for the two baselines that run-scan.sh compares
// against: the floor program (floor_scan) and the command-line tools (xdotool + pgrep).
//
//   bench_platform_scan [--runs N] [--windows N] [--processes N] [--baselines 0|1]

#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The extra processes: `sleep 600` in a process group of their own. Each dies with this program
// (PR_SET_PDEATHSIG), so none survives a crash of the benchmark; normally they are killed by group.
class Sleepers {
public:
    explicit Sleepers(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid < 0) {
                std::perror("fork");
                break;
            }
            if (pid == 0) {
                setpgid(0, m_group);
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() == 1)
                    _exit(0);
                const int null = open("/dev/null", O_RDWR);
                dup2(null, 0);
                dup2(null, 1);
                execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
                _exit(127);
            }
            if (m_group == 0)
                m_group = pid;
            setpgid(pid, m_group);
            m_pids.push_back(pid);
        }
    }
    ~Sleepers() {
        if (m_group > 0)
            kill(-m_group, SIGKILL);
        for (const pid_t pid : m_pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    Sleepers(const Sleepers&) = delete;
    Sleepers& operator=(const Sleepers&) = delete;
    std::size_t size() const { return m_pids.size(); }

private:
    pid_t m_group = 0;
    std::vector<pid_t> m_pids;
};

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// The extra windows, titled and owned like an application's, mapped and managed.
class Windows {
public:
    explicit Windows(int count) {
        int screenNumber = 0;
        m_conn = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_conn) != 0)
            return;
        auto it = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&it);
        const xcb_window_t root = it.data->root;
        const xcb_atom_t netName = intern(m_conn, "_NET_WM_NAME");
        const xcb_atom_t utf8 = intern(m_conn, "UTF8_STRING");
        const xcb_atom_t netPid = intern(m_conn, "_NET_WM_PID");
        const auto pid = static_cast<std::uint32_t>(getpid());
        for (int i = 0; i < count; ++i) {
            const xcb_window_t w = xcb_generate_id(m_conn);
            xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, w, root, static_cast<std::int16_t>(i % 40 * 10),
                              static_cast<std::int16_t>(i % 30 * 10), 160, 60, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            const std::string title = "bench window " + std::to_string(i);
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, w, netName, utf8, 8,
                                static_cast<std::uint32_t>(title.size()), title.data());
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                static_cast<std::uint32_t>(title.size()), title.data());
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, w, netPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
            // A position of the user's choosing: the window manager places it as it is, instead of
            // searching free space for each of hundreds of windows.
            std::uint32_t hints[18] = {1 | 2, 0, 0, 160, 60}; // USPosition | USSize, x, y, width, height
            hints[1] = static_cast<std::uint32_t>(i % 40 * 10);
            hints[2] = static_cast<std::uint32_t>(i % 30 * 10);
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
            xcb_map_window(m_conn, w);
        }
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    }
    ~Windows() { xcb_disconnect(m_conn); } // the server destroys them with the connection
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
    bool ok() const { return xcb_connection_has_error(m_conn) == 0; }

private:
    xcb_connection_t* m_conn = nullptr;
};

// Runs a program with its output discarded and waits for it.
bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1; // 1: nothing matched
}

// The floor program measures itself (one connection kept over its scans, as ours is).
std::vector<double> floorTimes(int runs) {
    std::vector<double> times;
    const std::string command = std::string(FLOOR_SCAN) + " " + std::to_string(runs);
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr)
        return times;
    double ms = 0;
    while (std::fscanf(out, "%lf", &ms) == 1)
        times.push_back(ms);
    pclose(out);
    return times;
}

// Until the window manager has taken on every extra window (they are found by their titles).
bool waitForManagedWindows(std::size_t count) {
    const auto limit = Clock::now() + std::chrono::seconds(300);
    for (;;) {
        const auto all = tw::platform::topLevelWindows();
        const auto managed = std::count_if(
            all.begin(), all.end(), [](const auto& w) { return w.title.rfind("bench window ", 0) == 0; });
        if (static_cast<std::size_t>(managed) >= count)
            return true;
        if (Clock::now() > limit)
            return false;
        usleep(20000);
    }
}

} // namespace

int main(int argc, char** argv) {
    int runs = 31;
    int windowCount = 500;
    int processCount = 2000;
    bool baselines = true; // 0: only our scan, e.g. under a profiler
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (opt == "--runs")
            runs = std::max(1, value);
        else if (opt == "--windows")
            windowCount = std::max(0, value);
        else if (opt == "--processes")
            processCount = std::max(0, value);
        else if (opt == "--baselines")
            baselines = value != 0;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench_platform_scan: needs an X display (see scripts/with-display)\n");
        return 2;
    }
    signal(SIGINT, [](int) { std::exit(130); }); // leave through the destructors below
    signal(SIGTERM, [](int) { std::exit(143); });

    const Sleepers sleepers(processCount);
    const Windows windows(windowCount);
    if (!windows.ok() || sleepers.size() != static_cast<std::size_t>(processCount) ||
        !waitForManagedWindows(static_cast<std::size_t>(windowCount))) {
        std::fprintf(stderr, "bench_platform_scan: could not set up the crowded desktop\n");
        return 1;
    }

    std::size_t seenWindows = 0;
    std::size_t seenProcesses = 0;
    // Ours and the floor take turns in blocks, so that a desktop still settling (or another load
    // on the machine) weighs on both alike.
    // First let the window manager settle (it is still busy with the new windows for a while).
    for (const auto settle = Clock::now(); msSince(settle) < 3000;) {
        tw::platform::topLevelWindows();
        tw::platform::runningProcesses();
    }
    std::vector<double> ours;
    std::vector<double> oursWindows;
    std::vector<double> oursProcesses;
    std::vector<double> floor;
    const int blocks = 8;
    for (int block = 0; block < blocks; ++block) {
        const int blockRuns = (runs + blocks - 1) / blocks;
        for (int i = 0; i < blockRuns + 2; ++i) {
            const auto start = Clock::now();
            const auto w = tw::platform::topLevelWindows();
            const double windowsMs = msSince(start);
            const auto p = tw::platform::runningProcesses();
            const double ms = msSince(start);
            if (i >= 2) { // the first scans of a block warm the caches again
                ours.push_back(ms);
                oursWindows.push_back(windowsMs);
                oursProcesses.push_back(ms - windowsMs);
            }
            seenWindows = w.size();
            seenProcesses = p.size();
        }
        const auto times = baselines ? floorTimes(blockRuns) : std::vector<double>{};
        floor.insert(floor.end(), times.begin(), times.end());
    }

    std::vector<double> tools;
    for (int i = 0; i < (baselines ? runs : 0); ++i) {
        const auto start = Clock::now();
        const bool ok = run({"xdotool", "search", "--name", "HLDS"}) && run({"pgrep", "hlds.exe"});
        if (!ok) {
            std::fprintf(stderr, "bench_platform_scan: xdotool or pgrep failed\n");
            return 1;
        }
        tools.push_back(msSince(start));
    }

    std::printf("windows %zu\nprocesses %zu\nruns %d\n", seenWindows, seenProcesses, runs);
    std::printf("ours_windows_ms %.3f\nours_processes_ms %.3f\n", median(oursWindows), median(oursProcesses));
    std::printf("ours_ms %.3f\nfloor_ms %.3f\ntools_ms %.3f\n", median(ours), median(floor), median(tools));
    return 0;
}
