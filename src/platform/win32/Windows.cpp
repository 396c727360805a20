// Top-level windows through EnumWindows, which yields them in Z order, topmost first.
//
// Only visible windows are listed (a minimised window is still visible). Every thread that
// shows a window also owns hidden helper windows (the input method's among them); listing them
// would give a process several "top-level windows" of which only one is what a user sees, and
// the visible ones are what a window manager lists on X11 too.

#include "platform/Platform.h"
#include "platform/win32/Utf.h"

#include <array>
#include <windows.h>

namespace tw::platform {

namespace {

// Titles longer than this are cut (at a character boundary); the launcher looks at far fewer.
constexpr int titleCapacity = 1024;

BOOL CALLBACK collectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::string titleOf(HWND window) {
    std::array<wchar_t, titleCapacity> buffer{};
    const int length = GetWindowTextW(window, buffer.data(), titleCapacity);
    std::wstring title(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
    if (!title.empty() && IS_HIGH_SURROGATE(title.back())) // a pair cut in half at the end of the buffer
        title.pop_back();
    return win32_backend::utf8FromWide(title);
}

} // namespace

std::vector<TopWindow> topLevelWindows() {
    std::vector<HWND> handles;
    // Fails without a desktop (a service, a session without a window station): no windows then.
    if (!EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&handles)))
        return {};
    std::vector<TopWindow> result;
    result.reserve(handles.size());
    for (const HWND window : handles) {
        if (!IsWindowVisible(window))
            continue;
        DWORD pid = 0;
        if (GetWindowThreadProcessId(window, &pid) == 0)
            continue; // gone since it was listed
        result.push_back({reinterpret_cast<std::uintptr_t>(window), titleOf(window), pid});
    }
    return result;
}

} // namespace tw::platform
