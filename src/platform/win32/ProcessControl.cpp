// Watching and ending processes: whether a started one has ended (its handle is signalled),
// whether any process is alive, asking one to end (WM_CLOSE to its windows) and its program file.

#include "platform/Platform.h"
#include "platform/win32/Handle.h"
#include "platform/win32/ProcessQueries.h"
#include "platform/win32/Utf.h"

#include <windows.h>

namespace tw::platform {

namespace {

using win32_backend::UniqueHandle;

// The process with exactly this id (Windows ignores the two lowest bits of an id when opening),
// or no handle.
UniqueHandle openById(std::int64_t pid, DWORD access) {
    if (pid <= 0 || pid > MAXDWORD)
        return UniqueHandle(nullptr);
    UniqueHandle process(
        OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    if (process && GetProcessId(process.get()) != static_cast<DWORD>(pid))
        return UniqueHandle(nullptr);
    return process;
}

void closeHandle(NativeHandle& handle) {
    if (handle != noHandle)
        CloseHandle(reinterpret_cast<HANDLE>(handle));
    handle = noHandle;
}

struct CloseRequest {
    DWORD pid;
    bool asked;
};

BOOL CALLBACK askWindowToClose(HWND window, LPARAM param) {
    auto* request = reinterpret_cast<CloseRequest*>(param);
    DWORD owner = 0;
    // Only the windows a user sees: the hidden helper windows every thread with a window owns
    // (the input method's among them) are not the program's to close.
    if (GetWindowThreadProcessId(window, &owner) != 0 && owner == request->pid && IsWindowVisible(window) &&
        PostMessageW(window, WM_CLOSE, 0, 0))
        request->asked = true;
    return TRUE;
}

} // namespace

namespace win32_backend {

bool processHandleSignalled(HANDLE process) {
    return WaitForSingleObject(process, 0) != WAIT_TIMEOUT;
}

std::string programOf(HANDLE process) {
    // An ended process stays openable while anyone holds a handle on it, but runs no program.
    if (processHandleSignalled(process))
        return {};
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
            path.resize(size);
            return utf8FromWide(path);
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

bool askWindowsToClose(DWORD pid) {
    CloseRequest request{pid, false};
    EnumWindows(askWindowToClose, reinterpret_cast<LPARAM>(&request));
    return request.asked;
}

} // namespace win32_backend

using win32_backend::processHandleSignalled;

bool processHasEnded(const StartedProcess& process) {
    if (process.exitHandle != noHandle)
        return processHandleSignalled(reinterpret_cast<HANDLE>(process.exitHandle));
    const UniqueHandle handle = openById(process.pid, SYNCHRONIZE);
    return !handle || processHandleSignalled(handle.get());
}

void releaseProcess(StartedProcess& process) {
    closeHandle(process.exitHandle);
    closeHandle(process.output);
    closeHandle(process.input);
}

void closeInput(NativeHandle& input) {
    closeHandle(input);
}

bool writeInput(NativeHandle input, const std::string& bytes) {
    if (input == noHandle || bytes.size() > MAXDWORD)
        return false;
    DWORD written = 0;
    return WriteFile(reinterpret_cast<HANDLE>(input), bytes.data(), static_cast<DWORD>(bytes.size()),
                     &written, nullptr) &&
           written == bytes.size();
}

bool processIsAlive(std::int64_t pid) {
    const UniqueHandle process = openById(pid, SYNCHRONIZE);
    return process && !processHandleSignalled(process.get());
}

bool askProcessToEnd(std::int64_t pid) {
    return processIsAlive(pid) && win32_backend::askWindowsToClose(static_cast<DWORD>(pid));
}

std::string processProgramPath(std::int64_t pid) {
    const UniqueHandle process = openById(pid, SYNCHRONIZE);
    return process ? win32_backend::programOf(process.get()) : std::string();
}

} // namespace tw::platform
