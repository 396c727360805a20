// Starting programs: CreateProcessW with the program resolved from the launcher's side, one
// correctly quoted command line (no shell), the folder as lpCurrentDirectory and no inherited
// handles.

#include "platform/Platform.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Utf.h"

#include <algorithm>
#include <windows.h>

namespace tw::platform {

namespace {

using win32_backend::UniqueHandle;
using win32_backend::wideFromUtf8;

// Calls a Windows function of the "fill this buffer, or tell me the size needed" kind.
template <typename Fill> std::optional<std::wstring> sizedText(Fill fill) {
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0)
            return std::nullopt;
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(length);
    }
}

std::optional<std::wstring> absolutePath(const std::wstring& path) {
    return sizedText(
        [&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The program as an absolute path of an existing file, judged from the launcher's own working
// directory. A bare name is looked up in PATH (".exe" added when it has no extension).
std::optional<std::wstring> resolveProgram(const std::wstring& program) {
    std::optional<std::wstring> path;
    if (program.find_first_of(L"\\/:") != std::wstring::npos) {
        path = absolutePath(program);
    } else {
        const auto searchPath = sizedText(
            [](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(L"PATH", buffer, size); });
        if (searchPath && !searchPath->empty())
            path = sizedText([&](wchar_t* buffer, DWORD size) {
                return SearchPathW(searchPath->c_str(), program.c_str(), L".exe", size, buffer, nullptr);
            });
    }
    if (!path || !isFile(*path))
        return std::nullopt;
    return path;
}

bool hasNul(const std::string& s) {
    return s.find('\0') != std::string::npos;
}

} // namespace

std::optional<std::int64_t> startProgram(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& workingDir, WindowShow show) {
    if (hasNul(program) || hasNul(workingDir) || std::any_of(args.begin(), args.end(), hasNul))
        return std::nullopt;
    const auto line = win32_backend::buildCommandLine(program, args);
    if (!line)
        return std::nullopt;
    const auto wideLine = wideFromUtf8(*line);
    const auto wideProgram = wideFromUtf8(program);
    const auto wideDir = wideFromUtf8(workingDir);
    if (!wideLine || !wideProgram || !wideDir)
        return std::nullopt;
    const auto application = resolveProgram(*wideProgram);
    if (!application)
        return std::nullopt;
    std::optional<std::wstring> folder; // none: the launcher's own working directory
    if (!wideDir->empty()) {
        folder = absolutePath(*wideDir);
        if (!folder)
            return std::nullopt;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show == WindowShow::MaximizedFocus ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    std::wstring commandLine = *wideLine; // CreateProcessW may write into its command line
    // A new process group: a Ctrl+C in the launcher's console does not reach the server.
    if (!CreateProcessW(application->c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP, nullptr, folder ? folder->c_str() : nullptr, &startup,
                        &started))
        return std::nullopt;
    // No handle is kept: the process is known by its id only, and ends and disappears freely.
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    return started.dwProcessId;
}

} // namespace tw::platform
