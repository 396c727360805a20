// Starting, finding and ending real programs: the stand-in server (hlds.exe) and stand-in
// ServerDoc (serverdoc.exe) on the test display.

#include "Support.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using tw::platform::startProgram;
using tw::platform::terminateProcess;
using tw::platform::WindowShow;
using namespace tw::test;

const std::string standinHlds = STANDIN_HLDS;
const std::string standinServerDoc = STANDIN_SERVERDOC;

// Everything a shell, a command-line parser or a text encoding could get wrong.
const std::vector<std::string> awkwardArgs = {
    "-game",
    "cstrike",
    "two words",
    "  leading and trailing  ",
    "",
    "\"double quoted\"",
    "'single quoted'",
    "a\"b",
    "semi;colon",
    "$(touch pwned)",
    "`touch pwned`",
    "$HOME",
    "%PATH%",
    "a & b | c > out.txt < in.txt",
    "*",
    "~",
    "Grüße, 日本語, ☃",
    "\xff\xfe not UTF-8",
    "line one\nline two\ttab",
    "C:\\Half Life\\",
    "\\\\",
    "ends with backslash\\",
    "\\\"",
};
const std::string awkwardFolder = "srv dir; $(touch x) `id` 'q' \"d\" & ü \\ %TEMP%";

// A stand-in server started in an awkward folder with awkward arguments, killed at the end.
class StartedServer : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwdBefore = currentDir();
        const ScopedEnv log("TARNWICK_STANDIN_LOG", m_log.str() + "/starts.log");
        const auto pid = startProgram(standinHlds, awkwardArgs, m_folder.str(), WindowShow::NormalFocus);
        ASSERT_TRUE(pid.has_value());
        m_pid = *pid;
        ASSERT_TRUE(eventually([this] { return windowOf(m_pid).has_value(); }))
            << "the stand-in's window did not appear";
    }
    void TearDown() override {
        if (m_pid > 0 && processOf(m_pid))
            terminateProcess(m_pid);
    }

    TempDir m_log;
    TempDir m_folder{awkwardFolder};
    std::string m_cwdBefore;
    std::int64_t m_pid = 0;
};

TEST_F(StartedServer, ReceivesExactArgumentsInItsFolder) {
    const auto records = tw::standin::readStartRecords(m_log.str() + "/starts.log");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pid, m_pid);
    EXPECT_EQ(records[0].workingDir, m_folder.str());
    ASSERT_FALSE(records[0].argv.empty());
    EXPECT_EQ(records[0].argv[0], standinHlds);
    EXPECT_EQ(std::vector<std::string>(records[0].argv.begin() + 1, records[0].argv.end()), awkwardArgs);
    EXPECT_EQ(currentDir(), m_cwdBefore);
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "pwned"));
}

TEST_F(StartedServer, OwnsExactlyOneHldsWindow) {
    std::vector<tw::platform::TopWindow> owned;
    for (const auto& w : tw::platform::topLevelWindows())
        if (w.pid == m_pid)
            owned.push_back(w);
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_NE(owned[0].id, 0u);
    EXPECT_NE(owned[0].title.find("HLDS"), std::string::npos) << owned[0].title;
}

TEST_F(StartedServer, IsListedAsHldsExe) {
    const auto entry = processOf(m_pid);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->imageName, "hlds.exe");
}

TEST_F(StartedServer, TerminateEndsProcessAndWindow) {
    const auto window = windowOf(m_pid);
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(terminateProcess(m_pid));
    // Our own child is collected by the termination itself: no zombie stays behind as hlds.exe.
    EXPECT_FALSE(processOf(m_pid).has_value());
    EXPECT_TRUE(eventually([&] {
        const auto all = tw::platform::topLevelWindows();
        return std::none_of(all.begin(), all.end(), [&](const auto& w) { return w.id == window->id; });
    })) << "the window outlived its process";
    EXPECT_FALSE(terminateProcess(m_pid)) << "a second termination finds nothing to end";
}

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

TEST(StandinServer, EndsByItselfAndLeavesNoZombie) {
    for (const char* option : {"TARNWICK_STANDIN_EXIT_AFTER_MS", "TARNWICK_STANDIN_CRASH_AFTER_MS"}) {
        SCOPED_TRACE(option);
        const TempDir dir;
        const ScopedEnv log("TARNWICK_STANDIN_LOG", dir.str() + "/starts.log");
        const ScopedEnv end(option, "300");
        const auto pid = startProgram(standinHlds, {"+map", "de_dust"}, dir.str(), WindowShow::NormalFocus);
        ASSERT_TRUE(pid.has_value());
        EXPECT_TRUE(eventually([&] { return !processOf(*pid).has_value(); }))
            << "the ended stand-in still shows among the processes";
        EXPECT_FALSE(windowOf(*pid).has_value());
        const auto records = tw::standin::readStartRecords(dir.str() + "/starts.log");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].argv, (std::vector<std::string>{standinHlds, "+map", "de_dust"}));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "core"));
    }
}

TEST(StartProgram, RefusesWhatCannotBeStarted) {
    const TempDir dir;
    const std::string notExecutable = dir.str() + "/hlds.exe";
    std::ofstream(notExecutable) << "not a program\n";
    const std::string plainFile = dir.str() + "/a file";
    std::ofstream(plainFile) << "x";
    std::filesystem::create_directory(dir.path() / "a folder");
    const std::string noFolder = dir.str() + "/no such folder";

    struct Case {
        const char* what;
        std::string program;
        std::string folder;
    } const cases[] = {
        {"missing program", dir.str() + "/missing/hlds.exe", dir.str()},
        {"program is a folder", dir.str() + "/a folder", dir.str()},
        {"program not executable", notExecutable, dir.str()},
        {"bare name not in PATH", "tarnwick-no-such-program", dir.str()},
        {"empty program", "", dir.str()},
        {"missing folder", standinServerDoc, noFolder},
        {"folder is a file", standinServerDoc, plainFile},
        {"NUL inside the folder", standinServerDoc, dir.str() + std::string("\0x", 2)},
    };
    const ScopedEnv log("TARNWICK_STANDIN_LOG", dir.str() + "/starts.log");
    const std::string cwdBefore = currentDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(
            startProgram(c.program, {"-game", "cstrike"}, c.folder, WindowShow::NormalFocus).has_value());
    }
    EXPECT_FALSE(
        startProgram(standinServerDoc, {std::string("a\0b", 3)}, dir.str(), WindowShow::NormalFocus));
    EXPECT_EQ(currentDir(), cwdBefore);
    EXPECT_TRUE(tw::standin::readStartRecords(dir.str() + "/starts.log").empty()) << "something did run";
}

// A program named relative to the launcher's folder, or by bare name through PATH, is found
// from the launcher's side although the child runs in another folder; no folder keeps the
// launcher's own.
TEST(StartProgram, ResolvesProgramFromTheLauncherSide) {
    const TempDir launcherDir;
    const TempDir serverDir("server folder");
    std::filesystem::create_directory(launcherDir.path() / "bin");
    std::filesystem::copy_file(standinServerDoc, launcherDir.path() / "bin" / "serverdoc.exe");
    const ScopedEnv log("TARNWICK_STANDIN_LOG", launcherDir.str() + "/starts.log");
    const ScopedEnv path("PATH", launcherDir.str() + "/bin:" + std::getenv("PATH"));
    const std::string cwdBefore = currentDir();
    std::filesystem::current_path(launcherDir.path());

    struct Case {
        std::string program;
        std::string folder;
        std::string expectedCwd;
    } const cases[] = {
        {"bin/serverdoc.exe", serverDir.str(), serverDir.str()},
        {"./bin/serverdoc.exe", serverDir.str(), serverDir.str()},
        {"serverdoc.exe", serverDir.str(), serverDir.str()},
        {"bin/serverdoc.exe", "", launcherDir.str()},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(
            startProgram(cases[i].program, {std::to_string(i)}, cases[i].folder, WindowShow::NormalFocus))
            << cases[i].program;
    std::filesystem::current_path(cwdBefore);

    const std::string logFile = launcherDir.str() + "/starts.log";
    ASSERT_TRUE(
        eventually([&] { return tw::standin::readStartRecords(logFile).size() == std::size(cases); }));
    for (const auto& record : tw::standin::readStartRecords(logFile)) {
        ASSERT_EQ(record.argv.size(), 2u);
        const Case& c = cases[std::stoul(record.argv[1])];
        SCOPED_TRACE(c.program + " in \"" + c.folder + "\"");
        EXPECT_EQ(record.argv[0], c.program) << "argv[0] is the program as given";
        EXPECT_EQ(record.workingDir, c.expectedCwd);
    }
}

TEST(TerminateProcess, RefusesWhatIsNotAProcess) {
    long pidMax = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
    ASSERT_GT(pidMax, 0);
    // 0 and -1 would address the process group or every process: they must end nothing (this
    // test would not survive otherwise).
    for (const std::int64_t pid :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{-2}, std::int64_t{pidMax}, std::int64_t{1} << 40})
        EXPECT_FALSE(terminateProcess(pid)) << pid;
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
