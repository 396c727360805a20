#pragma once
// The one narrow interface between the launcher and the operating system.
// Plain C++ with no Qt, so the same code builds for Linux and (with mingw-w64) for Windows.
// Strings are UTF-8 at this interface.

#include <cstdint>
#include <optional>
#include <string>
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
//   happens in the next call of runningProcesses, terminateProcess or startProgram, and
//   terminateProcess collects a child it ended before it returns.
std::optional<std::int64_t> startProgram(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& workingDir, WindowShow show);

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
