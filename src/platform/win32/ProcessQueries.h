#pragma once
// What the Win32 backend asks of a process it has a handle on, shared by the pid-based functions
// and the held processes (ProcessHandle).

#include <string>
#include <windows.h>

namespace tw::platform::win32_backend {

// True once the process has ended (its handle is signalled), or when that cannot be told.
bool processHandleSignalled(HANDLE process);

// The full path of the program file the process runs, or an empty string once it has ended or
// when it cannot be told.
std::string programOf(HANDLE process);

// Posts WM_CLOSE to each visible top-level window of the process `pid`; true when one was asked.
bool askWindowsToClose(DWORD pid);

} // namespace tw::platform::win32_backend
