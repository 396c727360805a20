// Watching and ending processes: whether a started one has ended (collecting it), whether any
// process is alive, and ending one politely (SIGTERM) or at once (SIGKILL).

#include "platform/Platform.h"
#include "platform/linux/Children.h"
#include "platform/linux/ProcFacts.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace tw::platform {

namespace {

// 0 and negative values address process groups (or every process); they are never passed on.
bool signallable(std::int64_t pid) {
    return pid > 0 && pid <= INT_MAX;
}

void closeHandle(NativeHandle& handle) {
    if (handle != noHandle)
        close(static_cast<int>(handle));
    handle = noHandle;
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
    closeHandle(process.input);
}

void closeInput(NativeHandle& input) {
    closeHandle(input);
}

bool writeInput(NativeHandle input, const std::string& bytes) {
    if (input == noHandle)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(static_cast<int>(input), bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false; // full (EAGAIN), or the reader has gone (EPIPE: SIGPIPE is ignored)
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool processIsAlive(std::int64_t pid) {
    if (!signallable(pid))
        return false;
    const auto stat = linux_backend::readProcStat(pid);
    return stat && !stat->ended();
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
