#pragma once
// The one narrow interface between the launcher and the operating system.
// Plain C++ with no Qt, so the same code builds for Linux and (with mingw-w64) for Windows.
// Strings are UTF-8 at this interface.

#include <cstdint>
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
// the launcher's, else ~/.wine). Windows: QueryFullProcessImageNameW.
std::string processProgramPath(std::int64_t pid);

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
