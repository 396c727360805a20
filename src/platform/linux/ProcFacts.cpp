#include "platform/linux/ProcFacts.h"

#include "platform/linux/Fd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tw::platform::linux_backend {

namespace {

// The whole of a small /proc file (up to `limit` bytes), or nothing when it cannot be read.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
    const Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    std::string text(limit, '\0');
    std::size_t size = 0;
    while (size < limit) {
        const ssize_t n = read(fd.get(), text.data() + size, limit - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    text.resize(size);
    return text;
}

std::string procPath(std::int64_t pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

} // namespace

std::optional<ProcStat> readProcStat(std::int64_t pid) {
    const auto stat = readSmallFile(procPath(pid, "stat"), 4096);
    if (!stat)
        return std::nullopt;
    // "pid (comm) S ppid ...": the name may hold blanks and parentheses, so the fields follow the
    // last ')'. The state is field 3, the start time field 22.
    const auto close = stat->rfind(')');
    if (close == std::string::npos || close + 2 >= stat->size())
        return std::nullopt;
    ProcStat result;
    result.state = (*stat)[close + 2];
    std::size_t at = close + 2;
    for (int field = 3; field < 22; ++field) {
        at = stat->find(' ', at);
        if (at == std::string::npos)
            return std::nullopt;
        ++at;
    }
    result.startTime = std::strtoull(stat->c_str() + at, nullptr, 10);
    return result;
}

bool ownedByLauncherUser(std::int64_t pid) {
    const auto status = readSmallFile(procPath(pid, "status"), 16384);
    if (!status)
        return false;
    const auto line = status->find("\nUid:");
    if (line == std::string::npos)
        return false;
    // "Uid:\treal\teffective\tsaved\tfilesystem"
    const char* at = status->c_str() + line + 5;
    char* end = nullptr;
    errno = 0;
    const unsigned long real = std::strtoul(at, &end, 10);
    if (end == at || errno != 0)
        return false;
    at = end;
    const unsigned long effective = std::strtoul(at, &end, 10);
    if (end == at || errno != 0)
        return false;
    const uid_t own = geteuid();
    return real == own && effective == own;
}

} // namespace tw::platform::linux_backend
