// Starting programs: posix_spawn with an argument vector (no shell), the child's working directory
// and environment set in the child only, and no descriptors inherited beyond stdin, stdout and
// stderr (with the output pipe, when asked for, as the child's stdout and stderr, and the input
// pipe as its stdin).

#include "platform/Platform.h"
#include "platform/RequestTexts.h"
#include "platform/linux/Children.h"
#include "platform/linux/Fd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace tw::platform {

namespace {

using linux_backend::Fd;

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

// The launcher's environment with the additions set on top: a copy for the child only.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& additions) {
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            const char* equals = std::strchr(*entry, '=');
            const std::string name(*entry, equals != nullptr ? static_cast<std::size_t>(equals - *entry)
                                                             : std::strlen(*entry));
            const bool replaced = std::any_of(additions.begin(), additions.end(),
                                              [&name](const auto& added) { return added.first == name; });
            if (!replaced)
                m_pointers.push_back(*entry);
        }
        // A name given twice: the last value wins.
        for (auto it = additions.begin(); it != additions.end(); ++it) {
            const bool setAgainLater = std::any_of(std::next(it), additions.end(), [&it](const auto& later) {
                return later.first == it->first;
            });
            if (!setAgainLater)
                m_texts.push_back(it->first + '=' + it->second);
        }
        for (auto& text : m_texts)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
    }
    char* const* get() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};

// The launcher ignores SIGPIPE from its first captured start on: a child inherits that, so a server
// writing after the launcher has ended gets an error rather than the signal; and the launcher itself
// never ends on a pipe whose reader has gone.
void ignoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

class SpawnSetup {
public:
    // `outputFd`: the descriptor that becomes the child's stdout and stderr, or -1 to keep both;
    // `inputFd`: the one that becomes its stdin, or -1 to keep the launcher's.
    SpawnSetup(const std::string& workingDir, int outputFd, int inputFd) {
        if (posix_spawn_file_actions_init(&m_actions) != 0)
            return;
        if (posix_spawnattr_init(&m_attr) != 0) {
            posix_spawn_file_actions_destroy(&m_actions);
            return;
        }
        m_initialised = true;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // A server whose output the launcher reads keeps ignoring SIGPIPE (see ignoreBrokenPipes), so
        // it outlives the launcher: its writes into the pipe then fail instead of ending it.
        if (outputFd >= 0)
            sigdelset(&all, SIGPIPE);
        // A fresh session: the server outlives the launcher and its terminal, and takes no
        // signal mask or other ignored signal over from it. The output pipe is put in place before
        // every other descriptor is closed (dup2 clears close-on-exec on the copy).
        m_ok =
            posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF) == 0 &&
            posix_spawnattr_setsigmask(&m_attr, &none) == 0 &&
            posix_spawnattr_setsigdefault(&m_attr, &all) == 0 &&
            (outputFd < 0 || (posix_spawn_file_actions_adddup2(&m_actions, outputFd, STDOUT_FILENO) == 0 &&
                              posix_spawn_file_actions_adddup2(&m_actions, outputFd, STDERR_FILENO) == 0)) &&
            (inputFd < 0 || posix_spawn_file_actions_adddup2(&m_actions, inputFd, STDIN_FILENO) == 0) &&
            posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0 &&
            (workingDir.empty() || posix_spawn_file_actions_addchdir_np(&m_actions, workingDir.c_str()) == 0);
    }
    ~SpawnSetup() {
        if (!m_initialised)
            return;
        posix_spawnattr_destroy(&m_attr);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool ok() const { return m_ok; }
    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attr() const { return &m_attr; }

private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attr{};
    bool m_initialised = false;
    bool m_ok = false;
};

// The pipe for captured output: the launcher's read end non-blocking, both ends close-on-exec
// (the child gets its copies of the write end through dup2).
bool openOutputPipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    // as roomy as an unprivileged process may ask for: a server that writes fast blocks less often
    // and the launcher wakes less often; where it is refused, the pipe keeps its default size
    (void)fcntl(readEnd.get(), F_SETPIPE_SZ, 1024 * 1024);
    const int flags = fcntl(readEnd.get(), F_GETFL);
    return flags >= 0 && fcntl(readEnd.get(), F_SETFL, flags | O_NONBLOCK) == 0;
}

// The pipe for the child's input: the launcher's write end non-blocking (a command never blocks the
// launcher on a server that does not read), both ends close-on-exec.
bool openInputPipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    const int flags = fcntl(writeEnd.get(), F_GETFL);
    return flags >= 0 && fcntl(writeEnd.get(), F_SETFL, flags | O_NONBLOCK) == 0;
}

// A descriptor that becomes readable once the process has ended; noHandle on kernels without
// pidfd_open (before 5.3), or when it cannot be had.
NativeHandle exitHandleOf(pid_t pid) {
    const long fd = syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? static_cast<NativeHandle>(fd) : noHandle;
}

} // namespace

std::optional<StartedProcess> startProcess(const StartRequest& request) {
    linux_backend::reapChildren();
    if (!detail::acceptableTexts(request))
        return std::nullopt;
    const auto path = resolveProgram(request.program);
    if (!path)
        return std::nullopt;

    std::vector<char*> argv;
    argv.reserve(request.args.size() + 2);
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const auto& arg : request.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const ChildEnvironment environment(request.environment);

    Fd outputRead;
    Fd outputWrite;
    Fd inputRead;
    Fd inputWrite;
    if (request.captureOutput || request.feedInput)
        ignoreBrokenPipes();
    if (request.captureOutput && !openOutputPipe(outputRead, outputWrite))
        return std::nullopt;
    if (request.feedInput && !openInputPipe(inputRead, inputWrite))
        return std::nullopt;
    const SpawnSetup setup(request.workingDir, outputWrite.get(), inputRead.get());
    if (!setup.ok())
        return std::nullopt;
    // glibc reports a failed chdir or exec in the child as the result of posix_spawn itself.
    pid_t pid = 0;
    if (posix_spawn(&pid, path->c_str(), setup.actions(), setup.attr(), argv.data(), environment.get()) != 0)
        return std::nullopt;
    // Taken before the child is remembered, so that no scan can have collected it (and its pid
    // been reused) yet.
    StartedProcess started;
    started.pid = pid;
    started.exitHandle = exitHandleOf(pid);
    started.output = request.captureOutput ? outputRead.release() : noHandle;
    started.input = request.feedInput ? inputWrite.release() : noHandle;
    linux_backend::rememberChild(pid);
    return started;
}

} // namespace tw::platform
