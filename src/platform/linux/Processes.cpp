// Running processes from /proc. The image name is the last path piece of the first argument in
// /proc/PID/cmdline (split at '/' and '\', so a Windows program under Wine shows its Windows image
// name), or /proc/PID/comm when the command line is empty (kernel threads, zombies).

#include "platform/Platform.h"
#include "platform/linux/Children.h"
#include "platform/linux/Fd.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace tw::platform {

namespace {

using linux_backend::Fd;

// Reads `name` of one process until the first NUL (or the end). False when it cannot be read.
bool readFirstField(int procDir, const std::string& name, std::string& out) {
    const Fd fd(openat(procDir, name.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    out.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        const auto* end = static_cast<const char*>(memchr(buffer, '\0', static_cast<std::size_t>(n)));
        if (end != nullptr) {
            out.append(buffer, static_cast<std::size_t>(end - buffer));
            return true;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string lastPathPiece(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool parsePid(const char* name, std::int64_t& pid) {
    if (*name == '\0')
        return false;
    std::int64_t value = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || value > (INT64_MAX - 9) / 10)
            return false;
        value = value * 10 + (*p - '0');
    }
    pid = value;
    return value > 0;
}

} // namespace

std::vector<ProcessEntry> runningProcesses() {
    linux_backend::reapChildren();
    std::vector<ProcessEntry> result;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return result;
    const int procFd = dirfd(proc);
    std::string pidDir;
    std::string field;
    while (const dirent* entry = readdir(proc)) {
        std::int64_t pid = 0;
        if (!parsePid(entry->d_name, pid))
            continue;
        pidDir.assign(entry->d_name);
        // A process that ends during the scan makes these reads fail: it is simply left out.
        if (!readFirstField(procFd, pidDir + "/cmdline", field))
            continue;
        std::string image = lastPathPiece(field);
        if (image.empty()) {
            if (!readFirstField(procFd, pidDir + "/comm", field))
                continue;
            if (!field.empty() && field.back() == '\n')
                field.pop_back();
            image = field;
        }
        result.push_back({pid, std::move(image)});
    }
    closedir(proc);
    return result;
}

} // namespace tw::platform
