// What only the Linux backend has to show: descriptors the child must not inherit, image names
// taken from the command line (or comm) of processes it did not start itself, children collected
// exactly once, the console server with its output pipe, A2S answers, Wine programs' paths, and
// processes held by handle: a number given to another program, a program exchanged by exec, and
// another user's programs.

#include "Support.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace tw::test;

const std::string standinConsole = os::standinProgram("hlds_linux");

// The state letter in /proc/PID/stat, or '\0' when there is no such process.
char stateOf(std::int64_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), {});
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '\0' : stat[close + 2];
}

std::string linkOf(std::int64_t pid, int fd) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error)
        .string();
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

// An ended child stays a zombie until processHasEnded collects it; then it is gone, and collected
// once only (nothing is left for another waitpid).
TEST(ProcessHasEnded, CollectsTheEndedChildOnce) {
    const TempDir dir;
    tw::platform::StartRequest request;
    request.program = standinServerDoc; // records its start and ends
    request.workingDir = dir.str();
    auto doc = tw::platform::startProcess(request);
    ASSERT_TRUE(doc.has_value());
    ASSERT_NE(doc->exitHandle, tw::platform::noHandle);
    ASSERT_TRUE(eventually([&] { return os::handleIsReady(doc->exitHandle); }));
    EXPECT_EQ(stateOf(doc->pid), 'Z') << "nothing collected it before it was asked";
    EXPECT_FALSE(tw::platform::processIsAlive(doc->pid));
    EXPECT_TRUE(tw::platform::processHasEnded(*doc));
    EXPECT_EQ(stateOf(doc->pid), '\0');
    errno = 0;
    EXPECT_EQ(waitpid(static_cast<pid_t>(doc->pid), nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    tw::platform::releaseProcess(*doc);
}

// A server whose output the launcher reads outlives the launcher's end of the pipe: its writes then
// fail, and it goes on. (A shell is used because it keeps the signal dispositions it is given.)
TEST(StartProcess, CapturedServerOutlivesTheClosedPipe) {
    const TempDir dir;
    tw::platform::StartRequest request;
    request.program = "/bin/sh";
    request.args = {"-c", "sleep 0.3; echo lost; echo lost; echo still here > survived"};
    request.workingDir = dir.str();
    request.captureOutput = true;
    auto server = tw::platform::startProcess(request);
    ASSERT_TRUE(server.has_value());
    tw::platform::NativeHandle output = server->output;
    server->output = tw::platform::noHandle;
    close(static_cast<int>(output)); // the launcher ends before the server writes
    ASSERT_TRUE(eventually([&] { return tw::platform::processHasEnded(*server); }));
    std::ifstream survived(dir.str() + "/survived");
    const std::string text((std::istreambuf_iterator<char>(survived)), {});
    EXPECT_EQ(text, "still here\n");
    tw::platform::releaseProcess(*server);
}

// The console server runs with no display at all; its environment addition (the library path) and
// its output reach the launcher, the output through a pipe whose launcher end is non-blocking and
// not inherited, and which is the child's stdout and stderr and nothing else.
TEST(StartProcess, ConsoleServerWritesToTheCapturedPipe) {
    const TempDir dir("server folder");
    const std::string logFile = dir.str() + "/starts.log";
    const ScopedEnv log("TARNWICK_STANDIN_LOG", logFile);
    const ScopedEnv noDisplay("DISPLAY", std::nullopt);
    const std::string libraryPath = dir.str() + ":/usr/lib/tarnwick-test";
    tw::platform::StartRequest request;
    request.program = standinConsole;
    request.args = {"-game", "cstrike", "+map", "de_dust"};
    request.workingDir = dir.str();
    request.environment = {{"LD_LIBRARY_PATH", libraryPath}, {"TARNWICK_STANDIN_PRINT_LINES", "20000"}};
    request.captureOutput = true;
    auto server = tw::platform::startProcess(request);
    ASSERT_TRUE(server.has_value());
    const int output = static_cast<int>(server->output);
    EXPECT_NE(fcntl(output, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(output, F_GETFD) & FD_CLOEXEC, 0);

    std::string text;
    ASSERT_TRUE(eventually([&] {
        text += os::readWaitingOutput(server->output).value_or("");
        return text.find("Server ready\n") != std::string::npos;
    })) << text.substr(0, 200);
    EXPECT_NE(text.find("Map: de_dust\n"), std::string::npos);
    EXPECT_NE(text.find("\nline 1\n"), std::string::npos);
    EXPECT_NE(text.find("\nline 20000\n"), std::string::npos);
    const std::string pipe = linkOf(server->pid, 1);
    EXPECT_EQ(pipe.rfind("pipe:", 0), 0u) << pipe;
    EXPECT_EQ(linkOf(server->pid, 2), pipe);
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(server->pid) + "/fd")) {
        if (std::stoi(entry.path().filename().string()) > 2) {
            EXPECT_NE(std::filesystem::read_symlink(entry.path()).string(), pipe)
                << "a second copy of the pipe";
        }
    }
    const auto records = tw::standin::readStartRecords(logFile);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].environment.count("LD_LIBRARY_PATH"), 1u);
    EXPECT_EQ(records[0].environment.at("LD_LIBRARY_PATH"), libraryPath);

    EXPECT_TRUE(tw::platform::askProcessToEnd(server->pid));
    EXPECT_TRUE(eventually([&] { return tw::platform::processHasEnded(*server); }));
    EXPECT_EQ(readOutputToEnd(server->output), "") << "nothing more after its end";
    tw::platform::releaseProcess(*server);
}

// A UDP socket on loopback, closed at the end.
class UdpClient {
public:
    UdpClient()
        : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        timeval patience{20, 0}; // only guards against a hanging test
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    }
    ~UdpClient() { close(m_fd); }
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    std::string ask(int port, const std::string& request) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        char reply[1400];
        const ssize_t n = recv(m_fd, reply, sizeof reply, 0);
        return n > 0 ? std::string(reply, static_cast<std::size_t>(n)) : std::string();
    }

private:
    int m_fd;
};

// A port no one listens on now (the system's pick).
int freeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The text fields of an info reply, after its header and protocol byte.
std::vector<std::string> infoTexts(const std::string& reply, std::size_t count, std::size_t& end) {
    std::vector<std::string> texts;
    std::size_t pos = 6;
    for (std::size_t i = 0; i < count && pos < reply.size(); ++i) {
        const std::size_t nul = reply.find('\0', pos);
        if (nul == std::string::npos)
            break;
        texts.push_back(reply.substr(pos, nul - pos));
        pos = nul + 1;
    }
    end = pos;
    return texts;
}

const std::string infoQuery("\xFF\xFF\xFF\xFFTSource Engine Query\0", 25);

// A server stand-in started with -port and the options given, returned once it says it is ready
// (its query port is open by then).
std::optional<tw::platform::StartedProcess>
startReadyServer(const std::string& program, int port,
                 const std::vector<std::pair<std::string, std::string>>& options) {
    static const TempDir folder;
    tw::platform::StartRequest request;
    request.program = program;
    request.args = {"-game",       "cstrike", "-port", std::to_string(port),
                    "+maxplayers", "12",      "+map",  "de_dust2"};
    request.workingDir = folder.str();
    request.environment = options;
    request.captureOutput = true;
    auto server = tw::platform::startProcess(request);
    std::string text;
    if (server && !eventually([&] {
            text += os::readWaitingOutput(server->output).value_or("");
            return text.find("Server ready\n") != std::string::npos;
        })) {
        terminateProcess(server->pid);
        tw::platform::releaseProcess(*server);
        return std::nullopt;
    }
    return server;
}

// Every server stand-in answers A2S_INFO on its -port: a challenge first, then the info with its
// map and players/max to the query that carries the challenge.
TEST(ServerStandins, AnswerTheInfoQueryWithAChallengeFirst) {
    for (const auto& program : {standinHlds, standinConsole}) {
        SCOPED_TRACE(program);
        const int port = freeUdpPort();
        auto server = startReadyServer(program, port, {{"TARNWICK_STANDIN_NO_WINDOW", "1"}});
        ASSERT_TRUE(server.has_value());

        UdpClient client;
        const std::string challenge = client.ask(port, infoQuery);
        ASSERT_EQ(challenge.size(), 9u);
        EXPECT_EQ(challenge.substr(0, 5), std::string("\xFF\xFF\xFF\xFF\x41"));
        EXPECT_EQ(client.ask(port, infoQuery + "\x01\x02\x03\x04").substr(0, 5), challenge.substr(0, 5))
            << "a wrong challenge is answered with the challenge again";
        const std::string info = client.ask(port, infoQuery + challenge.substr(5));
        ASSERT_GT(info.size(), 6u);
        EXPECT_EQ(info.substr(0, 5), std::string("\xFF\xFF\xFF\xFF\x49"));
        std::size_t end = 0;
        const auto texts = infoTexts(info, 4, end); // name, map, folder, game
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[1], "de_dust2");
        EXPECT_EQ(texts[2], "cstrike");
        ASSERT_GE(info.size(), end + 4); // app id (2 bytes), players, max players
        EXPECT_EQ(static_cast<unsigned char>(info[end + 2]), 0u);
        EXPECT_EQ(static_cast<unsigned char>(info[end + 3]), 12u);

        EXPECT_TRUE(terminateProcess(server->pid));
        tw::platform::releaseProcess(*server);
    }
}

// The server stand-in's window comes late or not at all when told so. Its answer to a query shows
// that it runs past the point where it would otherwise have shown its window.
TEST(ServerStandins, ShowTheirWindowLateOrNever) {
    struct Case {
        const char* what;
        std::pair<std::string, std::string> option;
        bool display;
        bool windowLater;
    } const cases[] = {
        {"no window", {"TARNWICK_STANDIN_NO_WINDOW", "1"}, true, false},
        {"no window and no display", {"TARNWICK_STANDIN_NO_WINDOW", "1"}, false, false},
        {"late window", {"TARNWICK_STANDIN_WINDOW_AFTER_MS", "4000"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ScopedEnv> noDisplay;
        if (!c.display)
            noDisplay.emplace("DISPLAY", std::nullopt);
        const int port = freeUdpPort();
        auto server = startReadyServer(standinHlds, port, {c.option});
        noDisplay.reset();
        ASSERT_TRUE(server.has_value());
        EXPECT_EQ(UdpClient().ask(port, infoQuery).size(), 9u);
        EXPECT_FALSE(windowOf(server->pid).has_value());
        if (c.windowLater) {
            EXPECT_TRUE(eventually([&] { return windowOf(server->pid).has_value(); }));
        } else {
            EXPECT_TRUE(tw::platform::processIsAlive(server->pid));
        }
        EXPECT_TRUE(terminateProcess(server->pid));
        tw::platform::releaseProcess(*server);
    }
}

bool onPath(const std::string& program) {
    std::stringstream folders(os::getEnv("PATH").value_or(""));
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Runs a Wine tool with the private prefix and waits until it has ended.
bool runWineTool(const std::string& tool, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& wineEnvironment) {
    tw::platform::StartRequest request;
    request.program = tool;
    request.args = args;
    request.environment = wineEnvironment;
    auto started = tw::platform::startProcess(request);
    if (!started)
        return false;
    const bool ended =
        eventually([&] { return tw::platform::processHasEnded(*started); }, std::chrono::minutes(3));
    tw::platform::releaseProcess(*started);
    return ended;
}

std::string windowsForm(const std::filesystem::path& unixPath) {
    std::string path = "Z:" + unixPath.string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// A Windows program under Wine runs in Wine's loader; its program file is still its .exe, however
// Wine was given the path: a Unix path, a Windows path through drive Z: or the prefix's own C:, or a
// name in the folder it starts in. The prefix is the program's own WINEPREFIX, not the launcher's.
TEST(ProcessProgramPath, MapsAWineProgramToItsUnixPath) {
    const std::string win32Standin = WIN32_STANDIN_HLDS;
    if (!onPath("wine"))
        GTEST_SKIP() << "wine is not installed";
    if (!std::filesystem::exists(win32Standin))
        GTEST_SKIP() << "the Win32 stand-in is not built (scripts/test-windows builds it)";
    const TempDir prefix;
    const std::vector<std::pair<std::string, std::string>> wine = {
        {"WINEPREFIX", prefix.str()}, {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
    ASSERT_TRUE(runWineTool("wineserver", {"-p"}, wine));
    ASSERT_TRUE(runWineTool("wineboot", {"-i"}, wine));

    const TempDir folder("server dir");
    const auto inFolder = folder.path() / "hlds.exe";
    std::filesystem::copy_file(win32Standin, inFolder);
    const auto onDriveC = prefix.path() / "drive_c" / "Games dir" / "hlds.exe";
    std::filesystem::create_directories(onDriveC.parent_path());
    std::filesystem::copy_file(win32Standin, onDriveC);
    struct Case {
        std::string given;
        std::filesystem::path file;
    } const cases[] = {
        {inFolder.string(), inFolder},
        {windowsForm(inFolder), inFolder},
        {"C:\\Games dir\\hlds.exe", onDriveC},
        {"hlds.exe", inFolder},
    };
    auto environment = wine;
    environment.emplace_back("TARNWICK_STANDIN_NO_WINDOW", "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        tw::platform::StartRequest request;
        request.program = "wine";
        request.args = {c.given, "-port", "27015"};
        request.workingDir = folder.str();
        request.environment = environment;
        auto server = tw::platform::startProcess(request);
        ASSERT_TRUE(server.has_value());
        // Until Wine has loaded the program, the process is Wine's own script and loader.
        std::string path;
        EXPECT_TRUE(eventually(
            [&] {
                path = tw::platform::processProgramPath(server->pid);
                std::error_code error;
                return std::filesystem::equivalent(path, c.file, error);
            },
            std::chrono::minutes(2)))
            << "last seen: " << path;
        EXPECT_EQ(std::filesystem::path(path).lexically_normal(), std::filesystem::path(path)) << path;
        EXPECT_TRUE(terminateProcess(server->pid));
        tw::platform::releaseProcess(*server);
    }
    EXPECT_TRUE(runWineTool("wineserver", {"-k"}, wine));
}

// Runs the current test again, alone, as pid 1 of a private pid namespace with its own /proc, where
// the test owns every number and may choose the next one. Its exit status, or nothing where the
// system allows no such namespace (it needs root).
std::optional<int> runAgainInPidNamespace() {
    auto run = [](std::vector<std::string> args) -> std::optional<int> {
        args.insert(args.begin(), {"unshare", "--pid", "--fork", "--mount-proc"});
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "unshare", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return std::nullopt;
        return WEXITSTATUS(status);
    };
    if (run({"true"}) != 0)
        return std::nullopt;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return run({std::filesystem::read_symlink("/proc/self/exe").string(),
                std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
}

// Makes the kernel answer pidfd_open with ENOSYS for this process and its children from now on, as
// kernels before 5.3 do.
bool withoutPidfds() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

tw::platform::StartRequest sleepRequest() {
    tw::platform::StartRequest request;
    request.program = "sleep";
    request.args = {"600"};
    return request;
}

// A process held by handle ends and its number goes to another program: the handle says it has
// ended, and signals through it reach nothing.
void expectNumberGivenOnIsNotHeld() {
    for (const bool fromStart : {false, true}) {
        SCOPED_TRACE(fromStart ? "held from its start" : "opened by its number");
        auto first = tw::platform::startProcess(sleepRequest());
        ASSERT_TRUE(first.has_value());
        const ProcessHandle held = fromStart
                                       ? tw::platform::holdStartedProcess(*first)
                                       : tw::platform::openProcess(first->pid).value_or(ProcessHandle());
        ASSERT_TRUE(held);
        EXPECT_FALSE(tw::platform::hasEnded(held));
        ASSERT_EQ(kill(static_cast<pid_t>(first->pid), SIGKILL), 0);
        ASSERT_TRUE(eventually([&] { return tw::platform::processHasEnded(*first); })); // its number is free
        tw::platform::releaseProcess(*first);
        EXPECT_TRUE(tw::platform::hasEnded(held));
        // Start times count in clock ticks; a number comes back that soon only where a test chooses it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ofstream lastPid("/proc/sys/kernel/ns_last_pid");
        lastPid << first->pid - 1;
        lastPid.close();
        ASSERT_TRUE(lastPid.good());
        auto second = tw::platform::startProcess(sleepRequest());
        ASSERT_TRUE(second.has_value());
        EXPECT_EQ(second->pid, first->pid);
        EXPECT_TRUE(tw::platform::hasEnded(held));
        EXPECT_FALSE(tw::platform::askToEnd(held));
        EXPECT_FALSE(tw::platform::endHard(held));
        EXPECT_TRUE(tw::platform::processIsAlive(second->pid))
            << "the program that got the number was signalled";
        terminateProcess(second->pid);
        tw::platform::releaseProcess(*second);
    }
}

TEST(ProcessHandle, ANumberGivenToAnotherProgramIsNotTheHeldProcess) {
    if (getpid() != 1) {
        const auto status = runAgainInPidNamespace();
        if (!status)
            GTEST_SKIP() << "no private pid namespace here (unshare needs root)";
        EXPECT_EQ(*status, 0) << "it failed in its pid namespace (see above)";
        return;
    }
    {
        SCOPED_TRACE("with pidfds");
        expectNumberGivenOnIsNotHeld();
    }
    ASSERT_TRUE(withoutPidfds());
    auto started = tw::platform::startProcess(sleepRequest());
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->exitHandle, tw::platform::noHandle) << "pidfd_open still answers";
    terminateProcess(started->pid);
    tw::platform::releaseProcess(*started);
    SCOPED_TRACE("without pidfds: by start time");
    expectNumberGivenOnIsNotHeld();
}

// A held process that has exchanged its program (exec) is signalled no more through a handle that
// recorded the old one.
TEST(ProcessHandle, SignalsOnlyWhileTheRecordedProgramRuns) {
    const TempDir dir;
    const std::string go = dir.str() + "/go";
    tw::platform::StartRequest request;
    request.program = "/bin/sh";
    request.args = {"-c", "while [ ! -e \"$0\" ]; do sleep 0.02; done; exec sleep 600", go};
    auto started = tw::platform::startProcess(request);
    ASSERT_TRUE(started.has_value());
    const auto opened = tw::platform::openProcess(started->pid);
    ASSERT_TRUE(opened.has_value());
    const std::string shell = opened->program();
    std::ofstream(go) << "go";
    ASSERT_TRUE(eventually([&] {
        const std::string program = tw::platform::processProgramPath(started->pid);
        return !program.empty() && program != shell;
    }));

    EXPECT_FALSE(tw::platform::hasEnded(*opened)) << "it is still the same process";
    EXPECT_FALSE(tw::platform::askToEnd(*opened));
    EXPECT_FALSE(tw::platform::endHard(*opened));
    EXPECT_TRUE(tw::platform::processIsAlive(started->pid));
    const auto reopened = tw::platform::openProcess(started->pid);
    ASSERT_TRUE(reopened.has_value());
    EXPECT_TRUE(tw::platform::endHard(*reopened));
    EXPECT_TRUE(tw::platform::hasEnded(*reopened));
    tw::platform::releaseProcess(*started);
}

// A program named wine whose first argument is hlds.exe on drive C: of its own Wine prefix, which
// maps C: to a server's folder: the launcher's own user's is that server; another user's is not,
// and no program of another user is opened.
TEST(ProcessHandle, HoldsOnlyThisUsersProcesses) {
    if (geteuid() != 0)
        GTEST_SKIP() << "starting a program as another user needs root";
    if (!onPath("setpriv") || !onPath("bash"))
        GTEST_SKIP() << "needs setpriv and bash";
    const std::string sleepPath = std::filesystem::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep";
    const TempDir dir; // a folder every user may enter
    const auto fakeWine = dir.path() / "wine";
    std::filesystem::copy_file(sleepPath, fakeWine);
    const auto server = dir.path() / "server" / "hlds.exe";
    std::filesystem::create_directories(server.parent_path());
    std::filesystem::copy_file(standinHlds, server);
    std::filesystem::create_directories(dir.path() / "prefix" / "dosdevices");
    std::filesystem::create_directory_symlink(server.parent_path(),
                                              dir.path() / "prefix" / "dosdevices" / "c:");
    struct Case {
        const char* what;
        bool otherUser;
        std::filesystem::path runs;
        std::string image;
        std::string program; // as processProgramPath tells it
        bool opened;
    } const cases[] = {
        {"this user's Wine server", false, fakeWine, "hlds.exe", server.string(), true},
        {"nobody's look-alike", true, fakeWine, "hlds.exe", "", false},
        {"nobody's plain program", true, sleepPath, "hlds.exe", sleepPath, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw::platform::StartRequest request;
        request.program = "bash";
        request.args = {"-c", "exec -a \"$0\" \"$1\" 600", "C:\\hlds.exe", c.runs.string()};
        if (c.otherUser) {
            request.args.insert(request.args.begin(), request.program);
            request.program = "setpriv";
            request.args.insert(request.args.begin(),
                                {"--reuid=nobody", "--regid=nogroup", "--clear-groups"});
        }
        request.environment = {{"WINEPREFIX", (dir.path() / "prefix").string()}};
        auto started = tw::platform::startProcess(request);
        ASSERT_TRUE(started.has_value());
        ASSERT_TRUE(eventually([&] {
            std::error_code error;
            return std::filesystem::read_symlink("/proc/" + std::to_string(started->pid) + "/exe", error) ==
                   std::filesystem::canonical(c.runs);
        }));
        const auto entry = processOf(started->pid);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->imageName, c.image);

        EXPECT_EQ(tw::platform::processProgramPath(started->pid), c.program);
        const auto opened = tw::platform::openProcess(started->pid);
        EXPECT_EQ(opened.has_value(), c.opened);
        if (opened) {
            EXPECT_EQ(opened->program(), c.program);
        }
        EXPECT_TRUE(terminateProcess(started->pid));
        tw::platform::releaseProcess(*started);
    }
}

} // namespace
