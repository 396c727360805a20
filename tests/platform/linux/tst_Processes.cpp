// What only the Linux backend has to show: descriptors the child must not inherit, and image names
// taken from the command line (or comm) of processes it did not start itself.

#include "Support.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using tw::platform::startProgram;
using tw::platform::terminateProcess;
using tw::platform::WindowShow;
using namespace tw::test;

const std::string standinHlds = os::standinProgram("hlds.exe");
const std::string standinServerDoc = os::standinProgram("serverdoc.exe");

TEST(StartProgram, InheritsNoDescriptorsBeyondStdio) {
    // A descriptor the launcher holds without close-on-exec must not reach the next server.
    const TempDir dir;
    const std::string marker = dir.str() + "/held-open";
    const int held = open(marker.c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(held, 0);
    const auto pid = startProgram(standinHlds, {}, dir.str(), WindowShow::NormalFocus);
    close(held);
    ASSERT_TRUE(pid.has_value());
    ASSERT_TRUE(eventually([&] { return windowOf(*pid).has_value(); }));
    const std::filesystem::path fds = "/proc/" + std::to_string(*pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
        const int fd = std::stoi(entry.path().filename().string());
        const std::string target = std::filesystem::read_symlink(entry.path()).string();
        SCOPED_TRACE("fd " + std::to_string(fd) + " -> " + target);
        EXPECT_NE(target, marker);
        if (fd > 2) {
            EXPECT_EQ(target.rfind("socket:", 0), 0u) << "only its own display connection is expected";
        }
    }
    EXPECT_TRUE(terminateProcess(*pid));
}

// The image name is the last piece of the first argument, split at either slash; a process
// without a command line (a zombie) is named by its comm.
TEST(RunningProcesses, NamesByFirstArgumentOrComm) {
    const std::string sleepPath = std::filesystem::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep";
    struct Case {
        std::string argv0;
        std::string image;
    } const cases[] = {
        {"C:\\Games\\Half-Life\\hlds.exe", "hlds.exe"},
        {"/opt/half life/HLDS.EXE", "HLDS.EXE"},
        {"Z:\\srv/mixed\\dir/x hlds.exe", "x hlds.exe"},
        {"hlds.exe", "hlds.exe"},
        {"ends/in/slash/", "sleep"},
    };
    std::vector<pid_t> started;
    for (const auto& c : cases) {
        std::vector<char*> argv = {const_cast<char*>(c.argv0.c_str()), const_cast<char*>("600"), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, sleepPath.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        started.push_back(pid);
    }
    // serverdoc.exe ends at once; left uncollected, it stays a zombie with an empty command line.
    pid_t zombie = 0;
    std::vector<char*> zargv = {const_cast<char*>("serverdoc.exe"), nullptr};
    ASSERT_EQ(posix_spawn(&zombie, standinServerDoc.c_str(), nullptr, nullptr, zargv.data(), environ), 0);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);

    const auto all = tw::platform::runningProcesses();
    auto imageOf = [&](pid_t pid) -> std::string {
        const auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.pid == pid; });
        return it == all.end() ? "<not listed>" : it->imageName;
    };
    for (std::size_t i = 0; i < started.size(); ++i)
        EXPECT_EQ(imageOf(started[i]), cases[i].image) << cases[i].argv0;
    EXPECT_EQ(imageOf(zombie), "serverdoc.exe");
    EXPECT_EQ(imageOf(getpid()), std::filesystem::path(TEST_BINARY_NAME).filename().string());

    for (const pid_t pid : started) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    waitpid(zombie, nullptr, 0);
}

} // namespace
