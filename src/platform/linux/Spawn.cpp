// Starting programs: posix_spawn with an argument vector (no shell), the child's working directory
// set in the child only, and no descriptors inherited beyond stdin, stdout and stderr.

#include "platform/Platform.h"
#include "platform/linux/Children.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tw::platform {

namespace linux_backend {

namespace {
std::mutex childrenMutex;
std::vector<pid_t>& children() {
    static std::vector<pid_t> list;
    return list;
}

// True when the child is gone (collected now, or not ours to collect any more).
bool collect(pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
}
} // namespace

void rememberChild(pid_t pid) {
    const std::lock_guard lock(childrenMutex);
    children().push_back(pid);
}

void reapChildren() {
    const std::lock_guard lock(childrenMutex);
    auto& list = children();
    list.erase(std::remove_if(list.begin(), list.end(), collect), list.end());
}

void reapKilledChild(pid_t pid) {
    const std::lock_guard lock(childrenMutex);
    auto& list = children();
    const auto it = std::find(list.begin(), list.end(), pid);
    if (it == list.end())
        return;
    // SIGKILL takes effect at once unless the child sits in an uninterruptible wait; do not hang
    // the caller on such a child: it is collected by a later scan instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!collect(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    list.erase(it);
}

} // namespace linux_backend

namespace {

std::string currentDirectory() {
    std::string dir(PATH_MAX, '\0');
    while (getcwd(dir.data(), dir.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        dir.resize(dir.size() * 2);
    }
    dir.resize(dir.find('\0'));
    return dir;
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program as an absolute path, judged from the launcher's own working directory (the child
// changes its directory before the program is loaded). A bare name is looked up in PATH.
std::optional<std::string> resolveProgram(const std::string& program) {
    if (program.empty())
        return std::nullopt;
    const std::string cwd = currentDirectory();
    auto absolute = [&cwd](const std::string& p) { return p.front() == '/' ? p : cwd + '/' + p; };
    if (program.find('/') != std::string::npos)
        return absolute(program);

    const char* pathVar = std::getenv("PATH");
    const std::string path = pathVar != nullptr ? pathVar : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string dir = path.substr(start, end - start);
        const std::string candidate = dir.empty() ? cwd + '/' + program : absolute(dir) + '/' + program;
        if (isExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attr{};
    bool ok = false;

    explicit SpawnSetup(const std::string& workingDir) {
        if (posix_spawn_file_actions_init(&actions) != 0)
            return;
        if (posix_spawnattr_init(&attr) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return;
        }
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // A fresh session: the server outlives the launcher and its terminal, and takes no
        // signal mask or ignored signal over from it.
        ok = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                 POSIX_SPAWN_SETSIGDEF) == 0 &&
             posix_spawnattr_setsigmask(&attr, &none) == 0 &&
             posix_spawnattr_setsigdefault(&attr, &all) == 0 &&
             posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
             (workingDir.empty() || posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str()) == 0);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

bool hasNul(const std::string& s) {
    return s.find('\0') != std::string::npos;
}

} // namespace

// How the first window is shown is the window manager's decision on X11, so `show` is not used.
std::optional<std::int64_t> startProgram(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& workingDir, WindowShow /*show*/) {
    linux_backend::reapChildren();
    if (hasNul(program) || hasNul(workingDir) || std::any_of(args.begin(), args.end(), hasNul))
        return std::nullopt;
    const auto path = resolveProgram(program);
    if (!path)
        return std::nullopt;

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    SpawnSetup setup(workingDir);
    if (!setup.ok)
        return std::nullopt;
    // glibc reports a failed chdir or exec in the child as the result of posix_spawn itself.
    pid_t pid = 0;
    if (posix_spawn(&pid, path->c_str(), &setup.actions, &setup.attr, argv.data(), environ) != 0)
        return std::nullopt;
    linux_backend::rememberChild(pid);
    return pid;
}

bool terminateProcess(std::int64_t pid) {
    // 0 and negative values address process groups (or every process); never pass them on.
    if (pid <= 0 || pid > INT_MAX)
        return false;
    if (kill(static_cast<pid_t>(pid), SIGKILL) != 0)
        return false;
    linux_backend::reapKilledChild(static_cast<pid_t>(pid));
    linux_backend::reapChildren();
    return true;
}

} // namespace tw::platform
