#pragma once
// Helpers shared by the platform tests of every system: temporary folders, waiting for the desktop
// to catch up, the environment, and the stand-in programs. What differs between the systems is
// declared in namespace os and defined once per system (linux/Support.cpp, win32/Support.cpp).

#include "StandinLog.h"
#include "platform/Platform.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tw::test {

namespace os {
std::optional<std::string> getEnv(const std::string& name);
void setEnv(const std::string& name, const std::optional<std::string>& value);
// The separator of the folders in PATH.
char pathListSeparator();
// The stand-in program with this file name ("hlds.exe", "serverdoc.exe"; on Linux also
// "hlds_linux"), as a full path.
std::string standinProgram(const std::string& fileName);
// A folder name holding every character this system allows in a file name that a shell or a
// command-line parser could misread.
std::string awkwardFolderName();
// Arguments only this system can pass on (beyond those every system can).
std::vector<std::string> systemOnlyArgs();
// A positive number that is the id of no process, although it may look like one.
std::int64_t pidOfNoProcess();
// Gives the test's own windows (if any) a chance to handle what the system sent them.
void processOwnEvents();
// True when the exit handle of a started process is ready: a pidfd polls readable, a process
// HANDLE is signalled. Does not wait.
bool handleIsReady(platform::NativeHandle handle);
// What the captured output pipe holds now ("" when nothing is waiting), or nothing once the
// program's end of it is closed and everything has been read. Does not wait.
std::optional<std::string> readWaitingOutput(platform::NativeHandle output);
} // namespace os

// The stand-in server and the stand-in ServerDoc, and the platform calls that start and end them,
// as the cases of every system use them.
inline const std::string standinHlds = os::standinProgram("hlds.exe");
inline const std::string standinServerDoc = os::standinProgram("serverdoc.exe");
using platform::ProcessHandle;
using platform::startProgram;
using platform::terminateProcess;
using platform::WindowShow;

// Paths and UTF-8 strings, the same on every system (the platform interface speaks UTF-8).
inline std::filesystem::path fromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
inline std::string toUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A fresh folder (its name may carry any characters after the prefix), removed with its contents.
class TempDir {
public:
    explicit TempDir(const std::string& name = "") {
        std::random_device random;
        for (int attempt = 0; m_root.empty(); ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("tw-platform-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate))
                m_root = candidate;
            else if (attempt > 100)
                throw std::runtime_error("cannot create a temporary folder");
        }
        m_path = name.empty() ? m_root : m_root / fromUtf8(name);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return toUtf8(m_path); }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_path;
};

// Polls `condition` until it holds or a generous limit has passed (the limit only guards against a
// hanging test; nothing is asserted about how long it took).
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::seconds patience = std::chrono::seconds(20)) {
    const auto limit = std::chrono::steady_clock::now() + patience;
    for (;;) {
        os::processOwnEvents();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Sets an environment variable for the lifetime of the object and restores the old value after.
// Programs started meanwhile inherit it.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value)
        : m_name(std::move(name))
        , m_old(os::getEnv(m_name)) {
        os::setEnv(m_name, value);
    }
    ~ScopedEnv() { os::setEnv(m_name, m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

inline std::optional<platform::TopWindow> windowOf(std::int64_t pid) {
    for (auto& w : platform::topLevelWindows())
        if (w.pid == pid)
            return w;
    return std::nullopt;
}

inline std::optional<platform::ProcessEntry> processOf(std::int64_t pid) {
    for (auto& p : platform::runningProcesses())
        if (p.pid == pid)
            return p;
    return std::nullopt;
}

// Everything a started program writes to its captured output, until it closes its end (ends).
// Empty when that does not happen within the limit of eventually().
inline std::string readOutputToEnd(platform::NativeHandle output) {
    std::string text;
    const bool closed = eventually([&] {
        const auto waiting = os::readWaitingOutput(output);
        if (waiting)
            text += *waiting;
        return !waiting.has_value();
    });
    return closed ? text : std::string();
}

inline std::string currentDir() {
    return toUtf8(std::filesystem::current_path());
}

} // namespace tw::test
