// Watching and ending processes: whether a started one has ended (collecting it), whether any
// process is alive, and ending one politely (SIGTERM) or at once (SIGKILL).

#include "platform/Platform.h"
#include "platform/linux/Children.h"
#include "platform/linux/Fd.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <string>

namespace tw::platform {

namespace {

using linux_backend::Fd;

// 0 and negative values address process groups (or every process); they are never passed on.
bool signallable(std::int64_t pid) {
    return pid > 0 && pid <= INT_MAX;
}

void closeHandle(NativeHandle& handle) {
    if (handle != noHandle)
        close(static_cast<int>(handle));
    handle = noHandle;
}

// The state letter of /proc/PID/stat ("R", "S", "Z"...), or '\0' when there is no such process.
char stateOf(std::int64_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return '\0';
    char buffer[512];
    ssize_t n = 0;
    do
        n = read(fd.get(), buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return '\0';
    // "pid (comm) S ...": the name may hold blanks and parentheses, so the state follows the last ')'.
    const std::string stat(buffer, static_cast<std::size_t>(n));
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '\0';
}

} // namespace

bool processHasEnded(const StartedProcess& process) {
    if (!signallable(process.pid))
        return true;
    return linux_backend::reapChild(static_cast<pid_t>(process.pid));
}

void releaseProcess(StartedProcess& process) {
    closeHandle(process.exitHandle);
    closeHandle(process.output);
}

bool processIsAlive(std::int64_t pid) {
    if (!signallable(pid))
        return false;
    const char state = stateOf(pid);
    return state != '\0' && state != 'Z' && state != 'X';
}

bool askProcessToEnd(std::int64_t pid) {
    return signallable(pid) && kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

bool terminateProcess(std::int64_t pid) {
    if (!signallable(pid) || kill(static_cast<pid_t>(pid), SIGKILL) != 0)
        return false;
    linux_backend::reapKilledChild(static_cast<pid_t>(pid));
    linux_backend::reapChildren();
    return true;
}

} // namespace tw::platform
