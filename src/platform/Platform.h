#pragma once
// The one narrow interface between the launcher and the operating system.
// Plain C++ with no Qt, so the same code builds for Linux and (with mingw-w64) for Windows.
// Strings are UTF-8 at this interface.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tw::platform {

struct TopWindow {
    std::uintptr_t id = 0;
    std::string title;
    std::int64_t pid = 0; // 0 when the owner is not known
};

struct ProcessEntry {
    std::int64_t pid = 0;
    std::string imageName; // e.g. "hlds.exe"
};

// How a started program's main window is first shown.
enum class WindowShow { NormalFocus, MaximizedFocus };

// Top-level windows of the desktop in Z order, topmost first. None when there is no desktop.
std::vector<TopWindow> topLevelWindows();

// Every running process the user can see, with its image name.
std::vector<ProcessEntry> runningProcesses();

// Ends the process at once. False when it does not exist or may not be ended, and for pids of 0
// or below (which would address groups of processes).
bool terminateProcess(std::int64_t pid);

// Starts `program` with the argument vector `args` (no shell; args exclude the program itself)
// in `workingDir`. Returns the new process id, or nothing when it could not be started: program
// missing or not executable, folder missing, or a NUL inside any of the texts.
// - `program` is found from the launcher's side: a relative path against the launcher's own
//   working directory, a bare name through PATH. The child sees it unchanged as its argv[0].
// - An empty `workingDir` keeps the launcher's working directory; the launcher's own never changes.
// - The child inherits no open files beyond standard input, output and error.
// - Programs started here are collected when they end (no zombies are left behind); on Linux this
//   happens in the next call of runningProcesses, terminateProcess, startProgram or startProcess,
//   and terminateProcess collects a child it ended before it returns.
// It is startProcess with no output captured and the process handles released at once.
std::optional<std::int64_t> startProgram(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& workingDir, WindowShow show);

// A system handle of a started process: a file descriptor on Linux, a HANDLE on Windows.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle noHandle = -1;

// What startProcess starts, and how.
struct StartRequest {
    // Found as for startProgram: relative to the launcher's working directory, a bare name through
    // PATH. The child sees it unchanged as its argv[0].
    std::string program;
    std::vector<std::string> args; // argv[1..]; no shell
    std::string workingDir;        // empty: the launcher's own
    WindowShow show = WindowShow::NormalFocus;
    // Set in the child on top of the launcher's environment (a name given twice: the last value
    // wins). The launcher's own environment never changes.
    std::vector<std::pair<std::string, std::string>> environment;
    // The child's standard output and error go to one pipe whose read end is StartedProcess::output
    // (non-blocking on Linux; on Windows an anonymous pipe, read with ReadFile/PeekNamedPipe, and
    // the child then gets no standard input). Otherwise the child writes where the launcher does.
    bool captureOutput = false;
    // Linux: the child's standard input is a pipe whose write end (non-blocking) is
    // StartedProcess::input, so console commands can be written to it. Windows: not offered; input
    // stays noHandle and the child reads no input.
    bool feedInput = false;
};

// A process started by startProcess. The caller owns the handles and gives them back with
// releaseProcess.
struct StartedProcess {
    std::int64_t pid = 0;
    // Becomes readable (Linux: a pidfd, for poll) / signalled (Windows: the process HANDLE, for
    // WaitForSingleObject and friends) once the process has ended. noHandle where the system offers
    // none (Linux before 5.3): then ask processHasEnded from time to time.
    NativeHandle exitHandle = noHandle;
    // The read end of the captured output, or noHandle when output is not captured.
    NativeHandle output = noHandle;
    // The write end of the child's standard input (feedInput), or noHandle.
    NativeHandle input = noHandle;
};

// Starts a program; nothing when it cannot be started (the rules of startProgram: program missing
// or not executable, folder missing, a NUL inside any text, or an '=' in or an empty environment
// name). The child inherits no open files beyond standard input, output and error.
std::optional<StartedProcess> startProcess(const StartRequest& request);

// True once a process started by startProcess has ended. On Linux this collects it (no zombie is
// left, and it is never collected twice by the platform layer). True as well for a process that is
// not known (already collected elsewhere).
bool processHasEnded(const StartedProcess& process);

// Closes the handles of a started process and sets them to noHandle (after it has ended, or when the
// launcher lets go of it; the process itself runs on and is still collected when it ends).
void releaseProcess(StartedProcess& process);

// Writes `bytes` to the standard input of a started process (StartedProcess::input) without
// waiting: false when not all of them could be written now (the pipe is full, or the process has
// ended or closed its input).
bool writeInput(NativeHandle input, const std::string& bytes);
// Closes the input handle and sets it to noHandle.
void closeInput(NativeHandle& input);

// True while the process exists and has not ended (a zombie counts as ended).
bool processIsAlive(std::int64_t pid);

// Politely asks the process to end: SIGTERM on Linux; WM_CLOSE posted to each of its visible
// top-level windows on Windows. False when it does not exist, may not be signalled, or (on Windows)
// has no such window to ask; and for pids of 0 or below. terminateProcess stays the hard end.
bool askProcessToEnd(std::int64_t pid);

// The full path of the program file the process runs, in the launcher's own path form, or an empty
// string when it is not known or the process has ended. Linux: the target of /proc/PID/exe; for a
// Windows program under Wine (which runs in Wine's loader) the Unix path of its .exe, with a
// Windows drive letter mapped through the dosdevices links of the program's own WINEPREFIX (else
// the launcher's, else ~/.wine). That path comes from the process's first argument and
// environment, which its owner sets freely: it is told only for the launcher's own user's
// processes (another user's Wine program gives an empty string). Windows: QueryFullProcessImageNameW.
std::string processProgramPath(std::int64_t pid);

// A process held by what it is rather than by its number, which the system gives to another
// process once it has ended: a pidfd on Linux (before 5.3, which has none: the pid with the start
// time from /proc/PID/stat), a process HANDLE on Windows. Copies share one system handle, closed
// with the last copy. A default handle holds no process and counts as ended.
class ProcessHandle {
public:
    ProcessHandle() = default;
    // For the backends: owns `handle` (noHandle: none) from now on.
    ProcessHandle(std::int64_t pid, NativeHandle handle, std::uint64_t startTime, std::string program);

    std::int64_t pid() const { return m_pid; }
    // The program file it ran when the handle was taken, checked again before every signal; empty
    // for a process held from its start, whose program may still change as it starts (Wine runs a
    // script, then its loader, then the Windows program) and which the handle alone names.
    const std::string& program() const { return m_program; }
    NativeHandle handle() const { return m_handle ? *m_handle : noHandle; }
    // Linux: the process's start time in clock ticks after boot; 0 elsewhere.
    std::uint64_t startTime() const { return m_startTime; }
    explicit operator bool() const { return m_pid > 0; }

private:
    std::int64_t m_pid = 0;
    std::shared_ptr<const NativeHandle> m_handle;
    std::uint64_t m_startTime = 0;
    std::string m_program;
};

// A handle on the process `pid`, or nothing unless it lives, runs as the launcher's own user
// (Linux: its real and effective user ids are the launcher's effective one; Windows: its token's
// user is the launcher's) and its program is known. What it runs and who owns it are read after the
// handle was taken, and count only because the handle still names a living process afterwards.
std::optional<ProcessHandle> openProcess(std::int64_t pid);

// A handle on a process startProcess started (its exit handle duplicated; the StartedProcess
// keeps its own). Empty for a pid of 0 or below.
ProcessHandle holdStartedProcess(const StartedProcess& process);

// True once the held process has ended (a zombie counts as ended), and for an empty handle.
bool hasEnded(const ProcessHandle& process);

// Politely asks the held process to end, as askProcessToEnd does (SIGTERM; WM_CLOSE to its visible
// top-level windows). Asks only while it lives and, when the handle recorded a program, still runs
// that program; false otherwise, and when it could not be asked.
bool askToEnd(const ProcessHandle& process);

// Ends the held process at once (SIGKILL; TerminateProcess), on the same conditions as askToEnd.
// A child of the launcher is collected before this returns, as terminateProcess does.
bool endHard(const ProcessHandle& process);

// True when the launcher may end other users' processes (Linux: it runs as root; Windows: as an
// elevated administrator). It still ends only its own user's (openProcess).
bool mayEndOtherUsersProcesses();

// The full path of the first file named `fileName` in `startFolder` or below it, or an empty string.
// Depth first: the folder itself before its subfolders, subfolders in the order the file system
// lists them. Links to folders (symbolic links, reparse points) are never followed, so there are no
// loops; folders that cannot be read are skipped. The path is `startFolder` with the subfolders and
// the name appended, one separator between each.
std::string findFileBelow(const std::string& fileName, const std::string& startFolder);

// True when `imageName` ends in `suffix`, compared without regard to ASCII letter case.
// An empty suffix matches nothing.
bool imageNameEndsWith(const std::string& imageName, const std::string& suffix);

} // namespace tw::platform
