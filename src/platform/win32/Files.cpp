#include "platform/Files.h"

#include "platform/win32/Handle.h"
#include "platform/win32/Utf.h"

#include <windows.h>

namespace tw::platform {

bool copyModeAndOwner(const std::string&, int) {
    // a replaced file takes its access rules from its folder; there are no mode bits to carry
    return true;
}

bool syncFolder(const std::string& folder) {
    const std::optional<std::wstring> wide = win32_backend::wideFromUtf8(folder);
    if (!wide)
        return false;
    // a folder can be flushed only when opened for writing, which needs rights the launcher may
    // lack; the rename itself is then as durable as the file system makes it
    const win32_backend::UniqueHandle handle(CreateFileW(
        wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle)
        FlushFileBuffers(handle.get());
    return true;
}

unsigned eightBitCodePage() {
    return GetACP();
}

} // namespace tw::platform
