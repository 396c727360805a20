// Processes held by a pidfd: opened with pidfd_open, watched with poll, signalled with
// pidfd_send_signal. On kernels before 5.3 (pidfd_open answers ENOSYS) a process is held by its pid
// and the start time /proc/PID/stat gives; a pid handed on to a new process shows another start time.

#include "platform/NativeHandles.h"
#include "platform/Platform.h"
#include "platform/linux/Children.h"
#include "platform/linux/Fd.h"
#include "platform/linux/ProcFacts.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tw::platform {

namespace {

using linux_backend::Fd;

bool signallable(std::int64_t pid) {
    return pid > 0 && pid <= INT_MAX;
}

// A pidfd polls readable once its process has ended.
bool pidfdEnded(int pidfd) {
    pollfd fd{pidfd, POLLIN, 0};
    int ready = 0;
    do
        ready = poll(&fd, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready != 0;
}

// The held process still lives and runs the program recorded (when one was).
bool stillTheProcess(const ProcessHandle& process) {
    return !hasEnded(process) &&
           (process.program().empty() || processProgramPath(process.pid()) == process.program());
}

bool sendSignal(const ProcessHandle& process, int signal) {
    if (!stillTheProcess(process))
        return false;
    if (process.handle() != noHandle)
        return syscall(SYS_pidfd_send_signal, static_cast<int>(process.handle()), signal, nullptr, 0) == 0;
    return kill(static_cast<pid_t>(process.pid()), signal) == 0;
}

} // namespace

namespace detail {

void closeNativeHandle(NativeHandle handle) {
    close(static_cast<int>(handle));
}

} // namespace detail

std::optional<ProcessHandle> openProcess(std::int64_t pid) {
    if (!signallable(pid))
        return std::nullopt;
    Fd pidfd(static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)));
    if (pidfd.get() < 0 && errno != ENOSYS)
        return std::nullopt;
    const auto stat = linux_backend::readProcStat(pid);
    if (!stat || stat->ended() || !linux_backend::ownedByLauncherUser(pid))
        return std::nullopt;
    std::string program = processProgramPath(pid);
    if (program.empty())
        return std::nullopt;
    // What was read belongs to the process the handle holds only if that still lives now: until it
    // has ended, no other process can have its number.
    if (pidfd.get() >= 0) {
        if (pidfdEnded(pidfd.get()))
            return std::nullopt;
    } else {
        const auto again = linux_backend::readProcStat(pid);
        if (!again || again->ended() || again->startTime != stat->startTime)
            return std::nullopt;
    }
    const int handle = pidfd.release();
    return ProcessHandle(pid, handle >= 0 ? handle : noHandle, stat->startTime, std::move(program));
}

ProcessHandle holdStartedProcess(const StartedProcess& process) {
    if (!signallable(process.pid))
        return {};
    NativeHandle handle = noHandle;
    if (process.exitHandle != noHandle) {
        const int copy = fcntl(static_cast<int>(process.exitHandle), F_DUPFD_CLOEXEC, 0);
        if (copy >= 0)
            handle = copy;
    }
    // A child is collected only by the platform layer, so until then its number is its own.
    const auto stat = linux_backend::readProcStat(process.pid);
    return ProcessHandle(process.pid, handle, stat ? stat->startTime : 0, {});
}

bool hasEnded(const ProcessHandle& process) {
    if (!process)
        return true;
    if (process.handle() != noHandle)
        return pidfdEnded(static_cast<int>(process.handle()));
    const auto stat = linux_backend::readProcStat(process.pid());
    return !stat || stat->ended() || stat->startTime != process.startTime();
}

bool askToEnd(const ProcessHandle& process) {
    return sendSignal(process, SIGTERM);
}

bool endHard(const ProcessHandle& process) {
    if (!sendSignal(process, SIGKILL))
        return false;
    // A child of the launcher keeps its number until collected, so collecting by pid is safe here.
    linux_backend::reapKilledChild(static_cast<pid_t>(process.pid()));
    linux_backend::reapChildren();
    return true;
}

bool mayEndOtherUsersProcesses() {
    return geteuid() == 0;
}

} // namespace tw::platform
