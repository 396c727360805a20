// Starting, finding and ending real programs: the stand-in server (hlds.exe) and stand-in
// ServerDoc (serverdoc.exe) on the test display. The same cases run against every backend.

#include "Support.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace {

using tw::platform::askProcessToEnd;
using tw::platform::noHandle;
using tw::platform::processHasEnded;
using tw::platform::processIsAlive;
using tw::platform::processProgramPath;
using tw::platform::StartedProcess;
using tw::platform::startProcess;
using tw::platform::StartRequest;
using namespace tw::test;

// Everything a shell, a command-line parser or a text encoding could get wrong.
std::vector<std::string> awkwardArgs() {
    // The child's argv after the program must equal this list exactly. That includes the empty
    // string, which must stay an argument, and the backslash-and-quote mixes that command-line
    // quoting on Windows has to carry through. The $(...) and backtick entries would create a file
    // named pwned in the working folder if a shell ran them, and ReceivesExactArgumentsInItsFolder
    // checks that it does not exist.
    std::vector<std::string> args = {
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
        "a & b | c > out.txt < in.txt ^& d",
        "*",
        "~",
        "Grüße, 日本語, ☃, 😀",
        "line one\nline two\ttab",
        "\t tab first",
        "C:\\Half Life\\",
        "\\\\",
        "ends with backslash\\",
        "\\\"",
        "a\\\\\"b c",
        "\"\"",
        "no\\quote\\needed",
    };
    // Arguments that only make sense on this system are appended, so the exact comparison covers
    // them too.
    const auto extra = os::systemOnlyArgs();
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// A stand-in server started in an awkward folder with awkward arguments, ended at the end.
class StartedServer : public ::testing::Test {
protected:
    // The working folder is remembered so tests can check that starting a program leaves the
    // launcher's own folder unchanged. The log variable is set while the program starts, so the
    // child inherits it and writes its start record there.
    void SetUp() override {
        m_cwdBefore = currentDir();
        const ScopedEnv log("TARNWICK_STANDIN_LOG", m_log.str() + "/starts.log");
        const auto pid = startProgram(standinHlds, m_args, m_folder.str(), WindowShow::NormalFocus);
        ASSERT_TRUE(pid.has_value());
        m_pid = *pid;
        ASSERT_TRUE(eventually([this] { return windowOf(m_pid).has_value(); }))
            << "the stand-in's window did not appear";
    }
    // Only a still-listed process is ended, because some tests end it themselves. The m_pid > 0
    // check keeps a failed SetUp from passing 0, which RefusesWhatIsNotAProcess shows must end
    // nothing.
    void TearDown() override {
        if (m_pid > 0 && processOf(m_pid))
            terminateProcess(m_pid);
    }

    const std::vector<std::string> m_args = awkwardArgs();
    TempDir m_log;
    TempDir m_folder{os::awkwardFolderName()};
    std::string m_cwdBefore;
    std::int64_t m_pid = 0;
};

// There is exactly one start record. Its pid, working folder and argv[0] are the ones used, and
// argv[0] is the program exactly as given. The remaining arguments arrive unchanged, the
// launcher's folder is unchanged, and no shell ran any of the arguments.
TEST_F(StartedServer, ReceivesExactArgumentsInItsFolder) {
    const auto records = tw::standin::readStartRecords(m_log.str() + "/starts.log");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pid, m_pid);
    EXPECT_EQ(records[0].workingDir, m_folder.str());
    ASSERT_FALSE(records[0].argv.empty());
    EXPECT_EQ(records[0].argv[0], standinHlds);
    EXPECT_EQ(std::vector<std::string>(records[0].argv.begin() + 1, records[0].argv.end()), m_args);
    EXPECT_EQ(currentDir(), m_cwdBefore);
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "pwned"));
}

// The started server must own exactly one top-level window, with a nonzero id and "HLDS" in its
// title.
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

// terminateProcess returns only once the process is no longer listed. The window may take a moment
// longer, so only the window is polled. A second call finds nothing and returns false.
TEST_F(StartedServer, TerminateEndsProcessAndWindow) {
    const auto window = windowOf(m_pid);
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(terminateProcess(m_pid));
    // The process is gone when the termination returns: no zombie or dying process stays listed.
    EXPECT_FALSE(processOf(m_pid).has_value());
    EXPECT_TRUE(eventually([&] {
        const auto all = tw::platform::topLevelWindows();
        return std::none_of(all.begin(), all.end(), [&](const auto& w) { return w.id == window->id; });
    })) << "the window outlived its process";
    EXPECT_FALSE(terminateProcess(m_pid)) << "a second termination finds nothing to end";
}

// The launcher stops servers by image name: every process whose image ends in the name, in any
// letter case, and nothing for an empty name.
TEST(TerminateByImageName, EndsOnlyMatchingImages) {
    const TempDir dir("copies");
    struct Copy {
        std::string fileName;
        bool matches;
    } const copies[] = {{"hlds.exe", true}, {"MYHLDS.EXE", true}, {"hlds.exe2", false}, {"hlds_exe", false}};
    // Maps each pid to its copy, so endByName touches only processes this test started and none of
    // the other programs running on the machine.
    std::map<std::int64_t, const Copy*> started;
    for (const auto& copy : copies) {
        const auto program = dir.path() / copy.fileName;
        std::filesystem::copy_file(fromUtf8(standinHlds), program);
        const auto pid = startProgram(toUtf8(program), {}, dir.str(), WindowShow::NormalFocus);
        ASSERT_TRUE(pid.has_value()) << copy.fileName;
        started[*pid] = &copy;
    }
    // All copies must be fully up before any is ended, or a slow start could look like a match
    // that was missed.
    ASSERT_TRUE(eventually([&] {
        return std::all_of(started.begin(), started.end(), [](const auto& s) { return windowOf(s.first); });
    }));
    auto endByName = [&](const std::string& suffix) {
        std::size_t ended = 0;
        for (const auto& p : tw::platform::runningProcesses())
            if (started.count(p.pid) != 0 && tw::platform::imageNameEndsWith(p.imageName, suffix) &&
                terminateProcess(p.pid))
                ++ended;
        return ended;
    };

    // An empty suffix must match nothing, even though every name trivially ends with it.
    EXPECT_EQ(endByName(""), 0u);
    const auto matching =
        std::count_if(std::begin(copies), std::end(copies), [](const Copy& c) { return c.matches; });
    // Two of the four copies match, so exactly two are ended.
    EXPECT_EQ(endByName("HLDS.EXE"), static_cast<std::size_t>(matching));
    // The copies that did not match must still be running. They are ended here so none outlives
    // the test.
    for (const auto& [pid, copy] : started) {
        EXPECT_EQ(processOf(pid).has_value(), !copy->matches) << copy->fileName;
        if (processOf(pid))
            terminateProcess(pid);
    }
}

TEST(StandinServer, EndsByItselfAndLeavesNoZombie) {
    // With 300 ms, one run ends normally and one crashes. After either, the process must vanish
    // from the list (no zombie), its window must be gone, its one start record must hold the
    // arguments, and no core file may be left in its folder.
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

// Each case must be refused before anything runs, and the empty log checked at the end proves
// nothing ran.
TEST(StartProgram, RefusesWhatCannotBeStarted) {
    const TempDir dir;
    const std::string notExecutable = dir.str() + "/hlds.exe";
    std::ofstream(fromUtf8(notExecutable)) << "not a program\n";
    const std::string plainFile = dir.str() + "/a file";
    std::ofstream(fromUtf8(plainFile)) << "x";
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
    // An argument with an embedded NUL is refused the same way.
    EXPECT_FALSE(
        startProgram(standinServerDoc, {std::string("a\0b", 3)}, dir.str(), WindowShow::NormalFocus));
    // Even failed starts must leave the launcher's working folder as it was.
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
    std::filesystem::copy_file(fromUtf8(standinServerDoc), launcherDir.path() / "bin" / "serverdoc.exe");
    const ScopedEnv log("TARNWICK_STANDIN_LOG", launcherDir.str() + "/starts.log");
    const ScopedEnv path("PATH", toUtf8(launcherDir.path() / "bin") + os::pathListSeparator() +
                                     os::getEnv("PATH").value_or(""));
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
    // Each start gets its case index as its only argument, so records can be matched to cases
    // whatever order they are written in.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(
            startProgram(cases[i].program, {std::to_string(i)}, cases[i].folder, WindowShow::NormalFocus))
            << cases[i].program;
    // The launcher's folder is put back before waiting, so a failed assertion below does not leave
    // the test process elsewhere.
    std::filesystem::current_path(fromUtf8(cwdBefore));

    const std::string logFile = launcherDir.str() + "/starts.log";
    ASSERT_TRUE(
        eventually([&] { return tw::standin::readStartRecords(logFile).size() == std::size(cases); }));
    for (const auto& record : tw::standin::readStartRecords(logFile)) {
        ASSERT_EQ(record.argv.size(), 2u);
        // argv[1] is the index passed at start, which maps the record back to its case.
        const Case& c = cases[std::stoul(record.argv[1])];
        SCOPED_TRACE(c.program + " in \"" + c.folder + "\"");
        EXPECT_EQ(record.argv[0], c.program) << "argv[0] is the program as given";
        EXPECT_EQ(record.workingDir, c.expectedCwd);
    }
}

TEST(TerminateProcess, RefusesWhatIsNotAProcess) {
    // A pid that no process has, checked positive here so it is not one of the special values
    // tested next.
    const std::int64_t noProcess = os::pidOfNoProcess();
    ASSERT_GT(noProcess, 0);
    // 0 and -1 would address the process group or every process on Linux: they must end nothing
    // (this test would not survive otherwise).
    for (const std::int64_t pid :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{-2}, noProcess, std::int64_t{1} << 40}) {
        EXPECT_FALSE(terminateProcess(pid)) << pid;
        EXPECT_FALSE(askProcessToEnd(pid)) << pid;
        EXPECT_FALSE(processIsAlive(pid)) << pid;
        EXPECT_EQ(processProgramPath(pid), "") << pid;
    }
}

// A process started by startProcess; its handles are given back and, if it still runs, it is
// ended when the test is done with it.
class Started {
public:
    // startProcess may give nothing, and operator bool then reports false. In that case the
    // destructor has nothing to end or release.
    explicit Started(const StartRequest& request)
        : m_process(startProcess(request)) {}
    // A still-running process is ended first and only then are its handles given back. The deleted
    // copy operations keep that from happening twice.
    ~Started() {
        if (!m_process)
            return;
        if (processIsAlive(m_process->pid))
            terminateProcess(m_process->pid);
        tw::platform::releaseProcess(*m_process);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    explicit operator bool() const { return m_process.has_value(); }
    const StartedProcess& operator*() const { return *m_process; }
    const StartedProcess* operator->() const { return &*m_process; }

private:
    std::optional<StartedProcess> m_process;
};

StartRequest serverRequest(const std::string& folder,
                           std::vector<std::pair<std::string, std::string>> environment) {
    StartRequest request;
    request.program = standinHlds;
    request.args = {"-game", "cstrike", "+map", "de_dust"};
    request.workingDir = folder;
    request.environment = std::move(environment);
    return request;
}

// However a started server ends, its exit handle becomes ready, processHasEnded says so (and, on
// Linux, collects it), and nothing of it stays listed.
TEST(StartProcess, ExitHandleIsReadyOnceTheServerHasEnded) {
    // Three endings are triggered by environment variables given only to the child, with no end
    // function. The other two end the process from outside through end.
    struct Ending {
        const char* what;
        const char* option; // or nothing
        const char* value;
        bool (*end)(std::int64_t pid);
    } const endings[] = {
        {"exits at once", "TARNWICK_STANDIN_EXIT_AT_ONCE", "1", nullptr},
        {"exits by itself", "TARNWICK_STANDIN_EXIT_AFTER_MS", "300", nullptr},
        {"crashes", "TARNWICK_STANDIN_CRASH_AFTER_MS", "300", nullptr},
        {"is asked to end", nullptr, nullptr, askProcessToEnd},
        {"is terminated", nullptr, nullptr, terminateProcess},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.what);
        const TempDir dir;
        const ScopedEnv log("TARNWICK_STANDIN_LOG", dir.str() + "/starts.log");
        std::vector<std::pair<std::string, std::string>> environment;
        if (ending.option != nullptr)
            environment.emplace_back(ending.option, ending.value);
        const Started server(serverRequest(dir.str(), environment));
        ASSERT_TRUE(server);
        ASSERT_NE(server->exitHandle, noHandle);
        EXPECT_EQ(server->output, noHandle) << "output is captured only when asked for";
        // Before ending it, the process is checked as running: it is alive, its exit handle is not
        // ready, and processHasEnded is false.
        if (ending.end != nullptr) {
            // With its window up, it has a window to be asked through and is certainly running.
            ASSERT_TRUE(eventually([&] { return windowOf(server->pid).has_value(); }));
            EXPECT_TRUE(processIsAlive(server->pid));
            EXPECT_FALSE(os::handleIsReady(server->exitHandle));
            EXPECT_FALSE(processHasEnded(*server));
            EXPECT_TRUE(ending.end(server->pid));
        }
        // Polled, because a process ending by itself or by a polite request stops some time after
        // the call.
        EXPECT_TRUE(eventually([&] { return os::handleIsReady(server->exitHandle); }));
        EXPECT_FALSE(processIsAlive(server->pid));
        EXPECT_TRUE(processHasEnded(*server));
        EXPECT_TRUE(processHasEnded(*server)) << "asked again after it was collected";
        EXPECT_FALSE(processOf(server->pid).has_value()) << "the ended server is still listed";
        EXPECT_EQ(tw::standin::readStartRecords(dir.str() + "/starts.log").size(), 1u);
    }
}

TEST(StartProcess, ReleaseGivesBackTheHandles) {
    const TempDir dir;
    auto request = serverRequest(dir.str(), {{"TARNWICK_STANDIN_NO_WINDOW", "1"}});
    request.captureOutput = true;
    auto started = startProcess(request);
    ASSERT_TRUE(started.has_value());
    EXPECT_NE(started->output, noHandle);
    const std::int64_t pid = started->pid;
    // After release both handles are noHandle and the pid is kept. It is used just below to end
    // the process, since no Started owns it.
    tw::platform::releaseProcess(*started);
    EXPECT_EQ(started->exitHandle, noHandle);
    EXPECT_EQ(started->output, noHandle);
    EXPECT_EQ(started->pid, pid);
    // The program itself runs on: letting go of it is not ending it.
    EXPECT_TRUE(processIsAlive(pid));
    EXPECT_TRUE(terminateProcess(pid));
}

TEST(StartProcess, CapturesStandardOutputAndErrorInOnePipe) {
    const TempDir dir;
    // Three printed lines and an exit after 200 ms. The end of the process is what lets the
    // reading of output to its end finish.
    auto request = serverRequest(dir.str(), {{"TARNWICK_STANDIN_NO_WINDOW", "1"},
                                             {"TARNWICK_STANDIN_PRINT_LINES", "3"},
                                             {"TARNWICK_STANDIN_EXIT_AFTER_MS", "200"}});
    request.captureOutput = true;
    const Started server(request);
    ASSERT_TRUE(server);
    ASSERT_NE(server->output, noHandle);
    std::string output = readOutputToEnd(server->output);
    // Windows programs end their lines with CR LF.
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    EXPECT_NE(output.find("Server stand-in started\n"), std::string::npos) << output; // standard output
    EXPECT_NE(output.find("Map: de_dust\n"), std::string::npos) << output;            // standard error
    EXPECT_NE(output.find("line 1\nline 2\nline 3\nServer ready\n"), std::string::npos) << output;
    EXPECT_TRUE(eventually([&] { return processHasEnded(*server); }));
}

// Additions are set in the child only, on top of (and in place of) the launcher's variables.
TEST(StartProcess, SetsEnvironmentAdditionsInTheChildOnly) {
    const TempDir dir;
    const std::string logFile = dir.str() + "/starts.log";
    const ScopedEnv log("TARNWICK_STANDIN_LOG", logFile);
    // KEPT and REPLACED are set in the launcher, and NEW is made absent there. This shows the
    // child inherits, has values replaced, and gets new variables, while the launcher stays as it
    // was (checked at 730 and 731).
    const ScopedEnv kept("TARNWICK_PROBE_KEPT", "launcher");
    const ScopedEnv replaced("TARNWICK_PROBE_REPLACED", "launcher");
    const ScopedEnv absent("TARNWICK_PROBE_NEW", std::nullopt);
    StartRequest request;
    request.program = standinServerDoc;
    request.workingDir = dir.str();
    // When a name appears twice, the later value wins ("second"). An empty value is still set, not
    // dropped.
    request.environment = {{"TARNWICK_PROBE_REPLACED", "child"},
                           {"TARNWICK_PROBE_NEW", "a b=c; $HOME %PATH% Grüße"},
                           {"TARNWICK_PROBE_TWICE", "first"},
                           {"TARNWICK_PROBE_TWICE", "second"},
                           {"TARNWICK_PROBE_EMPTY", ""}};
    const Started doc(request);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(eventually([&] { return tw::standin::readStartRecords(logFile).size() == 1; }));
    const auto environment = tw::standin::readStartRecords(logFile)[0].environment;
    const std::map<std::string, std::string> expected = {{"TARNWICK_PROBE_KEPT", "launcher"},
                                                         {"TARNWICK_PROBE_REPLACED", "child"},
                                                         {"TARNWICK_PROBE_NEW", "a b=c; $HOME %PATH% Grüße"},
                                                         {"TARNWICK_PROBE_TWICE", "second"},
                                                         {"TARNWICK_PROBE_EMPTY", ""}};
    for (const auto& [name, value] : expected) {
        const auto it = environment.find(name);
        ASSERT_NE(it, environment.end()) << name;
        EXPECT_EQ(it->second, value) << name;
    }
    EXPECT_EQ(environment.at("TARNWICK_STANDIN_LOG"), logFile)
        << "the launcher's own variables are inherited";
    EXPECT_EQ(os::getEnv("TARNWICK_PROBE_REPLACED"), "launcher");
    EXPECT_EQ(os::getEnv("TARNWICK_PROBE_NEW"), std::nullopt);
}

TEST(StartProcess, RefusesEnvironmentNamesThatAreNotNames) {
    const TempDir dir;
    const std::string logFile = dir.str() + "/starts.log";
    const ScopedEnv log("TARNWICK_STANDIN_LOG", logFile);
    // An empty name, a name with '=', and NUL in the name or the value must each be refused. The
    // length 16 keeps the NUL inside the value.
    const std::pair<std::string, std::string> refused[] = {
        {"", "empty name"},
        {"A=B", "name with '='"},
        {std::string("A\0B", 3), "NUL in the name"},
        {"TARNWICK_PROBE", std::string("NUL\0in the value", 16)}};
    for (const auto& variable : refused) {
        SCOPED_TRACE(variable.second);
        StartRequest request;
        request.program = standinServerDoc;
        request.workingDir = dir.str();
        request.environment = {variable};
        EXPECT_FALSE(startProcess(request).has_value());
    }
    EXPECT_TRUE(tw::standin::readStartRecords(logFile).empty()) << "something did run";
}

// A server held by a handle, opened by its number or held from its start, is ended through it,
// politely or at once; once it has ended, the handle asks and ends nothing more.
TEST(ProcessHandle, EndsTheHeldServer) {
    // One server is opened by its pid and asked to end. The other is held from its start and ended
    // at once.
    struct Way {
        const char* what;
        bool fromStart;
        bool (*end)(const ProcessHandle&);
    } const ways[] = {
        {"opened by its number, asked to end", false, tw::platform::askToEnd},
        {"held from its start, ended at once", true, tw::platform::endHard},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        const TempDir dir;
        const ScopedEnv log("TARNWICK_STANDIN_LOG", dir.str() + "/starts.log");
        const Started server(serverRequest(dir.str(), {}));
        ASSERT_TRUE(server);
        // With its window up, it has a window to be asked through and is certainly running.
        ASSERT_TRUE(eventually([&] { return windowOf(server->pid).has_value(); }));
        // value_or gives an empty handle when opening fails, so ASSERT_TRUE(held) stops the test
        // instead of dereferencing nothing.
        const ProcessHandle held = way.fromStart
                                       ? tw::platform::holdStartedProcess(*server)
                                       : tw::platform::openProcess(server->pid).value_or(ProcessHandle());
        ASSERT_TRUE(held);
        EXPECT_EQ(held.pid(), server->pid);
        if (!way.fromStart) {
            std::error_code error;
            // equivalent with an error_code compares the files themselves, so a path in another
            // form still matches, and a missing path gives false instead of throwing.
            EXPECT_TRUE(std::filesystem::equivalent(fromUtf8(held.program()), fromUtf8(standinHlds), error))
                << held.program();
        }
        EXPECT_FALSE(tw::platform::hasEnded(held));

        EXPECT_TRUE(way.end(held));
        EXPECT_TRUE(eventually([&] { return tw::platform::hasEnded(held); }));
        EXPECT_FALSE(processIsAlive(server->pid));
        // Once ended, the handle must refuse both ways of ending.
        EXPECT_FALSE(tw::platform::askToEnd(held));
        EXPECT_FALSE(tw::platform::endHard(held));
    }
}

TEST(ProcessProgramPath, NamesTheFileTheProcessRuns) {
    const TempDir dir(os::awkwardFolderName());
    const auto program = dir.path() / "hlds.exe";
    // A copy inside a folder with an awkward name, so the reported path must carry that name
    // through the text encoding intact.
    std::filesystem::copy_file(fromUtf8(standinHlds), program);
    auto request = serverRequest(dir.str(), {{"TARNWICK_STANDIN_NO_WINDOW", "1"}});
    request.program = toUtf8(program);
    const Started server(request);
    ASSERT_TRUE(server);
    const std::string path = processProgramPath(server->pid);
    std::error_code error;
    EXPECT_TRUE(std::filesystem::equivalent(fromUtf8(path), program, error)) << path;
    EXPECT_EQ(fromUtf8(path).filename(), program.filename()) << path;
    EXPECT_TRUE(terminateProcess(server->pid));
    // After termination the pid runs nothing, so the path is empty.
    EXPECT_EQ(processProgramPath(server->pid), "") << "an ended process runs no program";
}

} // namespace
