#include "platform/LocalControl.h"

#include "platform/win32/Utf.h"

#include <windows.h>

namespace tw::platform {

namespace {

// The value of the environment variable `name`, or an empty text when it is not set.
std::wstring environmentValue(const wchar_t* name) {
    std::wstring value(GetEnvironmentVariableW(name, nullptr, 0), L'\0');
    if (value.empty())
        return value;
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

// Creates `folder` unless it exists; true when it is a folder then.
bool folderMadeOrThere(const std::wstring& folder) {
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

std::string preparePrivateFolder(const std::string& path) {
    const std::optional<std::wstring> folder = win32_backend::wideFromUtf8(path);
    if (path.empty() || !folder || !folderMadeOrThere(*folder))
        return {};
    return path;
}

std::string privateRuntimeFolder() {
    std::wstring folder = environmentValue(L"TARNWICK_RUNTIME_DIR");
    if (folder.empty()) {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0 || length > MAX_PATH)
            return {};
        folder.assign(temp, length); // ends with a backslash
        folder += L"tarnwick";
    }
    return folderMadeOrThere(folder) ? win32_backend::utf8FromWide(folder) : std::string();
}

std::optional<long> ownUserId() {
    return std::nullopt;
}

std::optional<long> peerUserId(std::intptr_t) {
    return std::nullopt;
}

} // namespace tw::platform
