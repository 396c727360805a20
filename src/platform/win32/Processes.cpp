// Running processes from a Toolhelp snapshot, and ending one of them.

#include "platform/Platform.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Utf.h"

#include <cwchar>
#include <iterator>
#include <windows.h>
// needs windows.h first
#include <tlhelp32.h>

namespace tw::platform {

using win32_backend::UniqueHandle;

std::vector<ProcessEntry> runningProcesses() {
    std::vector<ProcessEntry> result;
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return result;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry; // the record size the running system checks against, never a constant
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == 0) // the idle pseudo-process
            continue;
        const std::wstring image(entry.szExeFile, wcsnlen(entry.szExeFile, std::size(entry.szExeFile)));
        result.push_back({entry.th32ProcessID, win32_backend::utf8FromWide(image)});
    }
    return result;
}

bool terminateProcess(std::int64_t pid) {
    if (pid <= 0 || pid > MAXDWORD)
        return false;
    const auto id = static_cast<DWORD>(pid);
    const UniqueHandle process(
        OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process)
        return false;
    // Windows ignores the two lowest bits of a process id when opening: 4k+1 opens process 4k.
    // Only the process asked for is ended.
    if (GetProcessId(process.get()) != id)
        return false;
    // A process that has ended stays openable while anyone still holds a handle on it.
    if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0)
        return false;
    if (!TerminateProcess(process.get(), 0))
        return false;
    // Termination completes asynchronously; wait (briefly, bounded) so the process is no longer
    // listed when this returns. One stuck in a driver call is left to end by itself.
    WaitForSingleObject(process.get(), 1000);
    return true;
}

} // namespace tw::platform
