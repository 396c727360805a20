// The program file a process runs. Normally the target of /proc/PID/exe. A Windows program under
// Wine runs in Wine's loader, so that link names the loader; the program is then the first
// argument, as Wine was given it: a Windows path ("C:\games\hlds.exe"; the drive letter is mapped
// through the Wine prefix's dosdevices links), a Unix path, or a name relative to the folder the
// process was started in. All of that is the process owner's to choose, so it is read only for
// the launcher's own user's processes.

#include "platform/Platform.h"
#include "platform/linux/Fd.h"
#include "platform/linux/ProcFacts.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>

namespace tw::platform {

namespace {

namespace fs = std::filesystem;
using linux_backend::Fd;

std::string procPath(std::int64_t pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

std::optional<std::string> readWhole(const std::string& path) {
    const Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<fs::path> linkTarget(const fs::path& link) {
    std::error_code error;
    auto target = fs::read_symlink(link, error);
    if (error)
        return std::nullopt;
    return target;
}

bool isWineLoader(const fs::path& exe) {
    return exe.filename().string().rfind("wine", 0) == 0;
}

// "C:\games\hlds.exe" or "c:/games/hlds.exe"
bool isDrivePath(const std::string& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

// The value of `name` in a NUL-separated environment block.
std::optional<std::string> variableIn(const std::string& environment, const std::string& name) {
    const std::string prefix = name + '=';
    std::size_t start = 0;
    while (start < environment.size()) {
        std::size_t end = environment.find('\0', start);
        if (end == std::string::npos)
            end = environment.size();
        if (environment.compare(start, prefix.size(), prefix) == 0)
            return environment.substr(start + prefix.size(), end - start - prefix.size());
        start = end + 1;
    }
    return std::nullopt;
}

// The Wine prefix the process runs in: its own WINEPREFIX, else the launcher's, else ~/.wine.
std::optional<fs::path> winePrefixOf(std::int64_t pid) {
    if (const auto environment = readWhole(procPath(pid, "environ")))
        if (auto prefix = variableIn(*environment, "WINEPREFIX"); prefix && !prefix->empty())
            return fs::path(*prefix);
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0')
        return fs::path(prefix);
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return fs::path(home) / ".wine";
    return std::nullopt;
}

std::optional<fs::path> unixPathOfDrivePath(std::int64_t pid, const std::string& windowsPath) {
    const auto prefix = winePrefixOf(pid);
    if (!prefix)
        return std::nullopt;
    const fs::path devices = *prefix / "dosdevices";
    const std::string drive{static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0]))), ':'};
    const auto root = linkTarget(devices / drive);
    if (!root)
        return std::nullopt;
    std::string rest = windowsPath.substr(3);
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    return (root->is_absolute() ? *root : devices / *root) / rest;
}

std::optional<fs::path> wineProgramOf(std::int64_t pid) {
    const auto commandLine = readWhole(procPath(pid, "cmdline"));
    if (!commandLine || commandLine->empty())
        return std::nullopt;
    const std::string first = commandLine->substr(0, commandLine->find('\0'));
    if (first.empty())
        return std::nullopt;
    if (isDrivePath(first))
        return unixPathOfDrivePath(pid, first);
    if (first.front() == '/')
        return fs::path(first);
    const auto folder = linkTarget(procPath(pid, "cwd"));
    if (!folder)
        return std::nullopt;
    return *folder / first;
}

} // namespace

std::string processProgramPath(std::int64_t pid) {
    if (pid <= 0)
        return {};
    const auto exe = linkTarget(procPath(pid, "exe"));
    if (!exe)
        return {};
    if (!isWineLoader(*exe))
        return exe->string();
    // Another user may name a program of theirs wine... and give it any first argument and Wine prefix.
    if (!linux_backend::ownedByLauncherUser(pid))
        return {};
    // Wine's own helpers (wineserver, the loader before it runs a program) have nothing to map.
    const auto program = wineProgramOf(pid);
    if (!program)
        return {};
    std::error_code error;
    if (!fs::is_regular_file(*program, error))
        return {};
    return program->lexically_normal().string();
}

} // namespace tw::platform
