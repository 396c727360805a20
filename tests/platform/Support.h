#pragma once
// Helpers shared by the platform tests: temporary folders, waiting for the desktop to catch up,
// and the stand-in programs.

#include "StandinLog.h"
#include "platform/Platform.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace tw::test {

// A fresh folder (its name may carry any characters after the prefix), removed with its contents.
class TempDir {
public:
    explicit TempDir(const std::string& name = "") {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tw-platform-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        m_path = name.empty() ? m_root : m_root / name;
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_path;
};

// Polls `condition` until it holds or a generous limit has passed (the limit only guards against a
// hanging test; nothing is asserted about how long it took).
inline bool eventually(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Sets an environment variable for the lifetime of the object and restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value)
        : m_name(std::move(name)) {
        if (const char* old = std::getenv(m_name.c_str()))
            m_old = old;
        set(value);
    }
    ~ScopedEnv() { set(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value)
            setenv(m_name.c_str(), value->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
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

inline std::string currentDir() {
    return std::filesystem::current_path().string();
}

} // namespace tw::test
