#include "platform/Console.h"

#include <cstdio>
#include <windows.h>

namespace tw::platform {

namespace {

bool hasHandle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

void useParentConsole() {
    const bool output = hasHandle(STD_OUTPUT_HANDLE);
    const bool error = hasHandle(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // only the streams that had nowhere to go are sent to the console
    if (!output)
        std::freopen("CONOUT$", "w", stdout);
    if (!error)
        std::freopen("CONOUT$", "w", stderr);
}

} // namespace tw::platform
