// The remembered children (Children.h), guarded by one mutex: every waitpid on a remembered pid
// happens under it, so a child is never collected twice.

#include "platform/linux/Children.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace tw::platform::linux_backend {

namespace {
std::mutex childrenMutex;
std::vector<pid_t>& children() {
    static std::vector<pid_t> list;
    return list;
}

// True when the child is gone (collected now, or not ours to collect any more).
bool collect(pid_t pid) {
    int status = 0;
    pid_t r = 0;
    do
        r = waitpid(pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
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

bool reapChild(pid_t pid) {
    const std::lock_guard lock(childrenMutex);
    auto& list = children();
    const auto it = std::find(list.begin(), list.end(), pid);
    if (it == list.end())
        return true;
    if (!collect(pid))
        return false;
    list.erase(it);
    return true;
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

} // namespace tw::platform::linux_backend
