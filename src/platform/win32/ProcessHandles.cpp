// Processes held by a process HANDLE. Windows gives a process's id to no other process while a
// handle on it is open, so the id read through the handle names that process alone.

#include "platform/NativeHandles.h"
#include "platform/Platform.h"
#include "platform/win32/Handle.h"
#include "platform/win32/ProcessQueries.h"

#include <vector>
#include <windows.h>

namespace tw::platform {

namespace {

using win32_backend::processHandleSignalled;
using win32_backend::UniqueHandle;

HANDLE nativeOf(const ProcessHandle& process) {
    return reinterpret_cast<HANDLE>(process.handle());
}

// The user a process runs as (the SID of its token's user, as bytes), or nothing.
std::vector<unsigned char> userOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const UniqueHandle ownedToken(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid))
        return {};
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

bool ownedByLauncherUser(HANDLE process) {
    const std::vector<unsigned char> own = userOf(GetCurrentProcess());
    return !own.empty() && userOf(process) == own;
}

// The held process still lives and runs the program recorded (when one was).
bool stillTheProcess(const ProcessHandle& process) {
    return !hasEnded(process) &&
           (process.program().empty() || win32_backend::programOf(nativeOf(process)) == process.program());
}

} // namespace

namespace detail {

void closeNativeHandle(NativeHandle handle) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

} // namespace detail

std::optional<ProcessHandle> openProcess(std::int64_t pid) {
    if (pid <= 0 || pid > MAXDWORD)
        return std::nullopt;
    const auto id = static_cast<DWORD>(pid);
    UniqueHandle process(
        OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    // Windows ignores the two lowest bits of an id when opening: 4k+1 opens process 4k.
    if (!process || GetProcessId(process.get()) != id || processHandleSignalled(process.get()) ||
        !ownedByLauncherUser(process.get()))
        return std::nullopt;
    std::string program = win32_backend::programOf(process.get());
    if (program.empty())
        return std::nullopt;
    return ProcessHandle(pid, reinterpret_cast<NativeHandle>(process.release()), 0, std::move(program));
}

ProcessHandle holdStartedProcess(const StartedProcess& process) {
    if (process.pid <= 0 || process.pid > MAXDWORD)
        return {};
    HANDLE copy = nullptr;
    if (process.exitHandle != noHandle &&
        DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(process.exitHandle),
                        GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return ProcessHandle(process.pid, reinterpret_cast<NativeHandle>(copy), 0, {});
    // Without a copy of its handle: opened by its id, which the StartedProcess's own handle keeps for it.
    UniqueHandle opened(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                                    FALSE, static_cast<DWORD>(process.pid)));
    if (!opened || GetProcessId(opened.get()) != static_cast<DWORD>(process.pid))
        return {};
    return ProcessHandle(process.pid, reinterpret_cast<NativeHandle>(opened.release()), 0, {});
}

bool hasEnded(const ProcessHandle& process) {
    return !process || process.handle() == noHandle || processHandleSignalled(nativeOf(process));
}

bool askToEnd(const ProcessHandle& process) {
    // The handle keeps the id from being given to another process, so the windows found by it are
    // this process's.
    return stillTheProcess(process) && win32_backend::askWindowsToClose(GetProcessId(nativeOf(process)));
}

bool endHard(const ProcessHandle& process) {
    if (!stillTheProcess(process) || !TerminateProcess(nativeOf(process), 0))
        return false;
    // Termination completes asynchronously; wait (briefly, bounded) so the process is no longer
    // listed when this returns.
    WaitForSingleObject(nativeOf(process), 1000);
    return true;
}

bool mayEndOtherUsersProcesses() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    const UniqueHandle ownedToken(token);
    TOKEN_ELEVATION elevation{};
    DWORD size = sizeof elevation;
    return GetTokenInformation(token, TokenElevation, &elevation, size, &size) &&
           elevation.TokenIsElevated != 0;
}

} // namespace tw::platform
