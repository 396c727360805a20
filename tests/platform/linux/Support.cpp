// What the platform tests need that differs on Linux.

#include "Support.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <poll.h>
#include <unistd.h>

namespace tw::test::os {

std::optional<std::string> getEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// An empty value removes the variable instead of setting it to "", and the overwrite flag 1
// replaces any current value, so ScopedEnv can restore a variable that was unset before.
void setEnv(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

char pathListSeparator() {
    return ':';
}

std::string standinProgram(const std::string& fileName) {
    const std::map<std::string, std::string> built = {
        {"hlds.exe", STANDIN_HLDS}, {"serverdoc.exe", STANDIN_SERVERDOC}, {"hlds_linux", STANDIN_HLDS_LINUX}};
    return built.at(fileName);
}

std::string awkwardFolderName() {
    return "srv dir; $(touch x) `id` 'q' \"d\" & ü \\ %TEMP%";
}

std::vector<std::string> systemOnlyArgs() {
    // Linux hands arguments to a program as raw bytes, so this sequence, which is not valid UTF-8,
    // must reach the child byte for byte.
    return {"\xff\xfe not UTF-8"}; // an argument is bytes here
}

std::int64_t pidOfNoProcess() {
    // If the file cannot be read, pidMax stays 0.
    long pidMax = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
    // With a pid_max of 32768, the kernel hands out pids up to 32767, so 32768 itself names no
    // process.
    return pidMax; // pids stay below it
}

// The tests own no windows on Linux, so eventually() simply polls.
void processOwnEvents() {}

bool handleIsReady(platform::NativeHandle handle) {
    // A timeout of 0 makes poll answer at once; a pidfd becomes readable when its process ends.
    pollfd fd{static_cast<int>(handle), POLLIN, 0};
    return poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN) != 0;
}

std::optional<std::string> readWaitingOutput(platform::NativeHandle output) {
    std::string text;
    char buffer[4096];
    for (;;) {
        // This loop relies on a non-blocking descriptor: when the pipe is empty, read fails with
        // EAGAIN and the loop falls through to return what it has gathered, possibly "".
        const ssize_t n = read(static_cast<int>(output), buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 && text.empty())
            return std::nullopt; // the end: the next call reports it once the text is handed out
        return text;
    }
}

} // namespace tw::test::os
