// Starting programs: CreateProcessW with the program resolved from the launcher's side, one
// correctly quoted command line (no shell), the folder as lpCurrentDirectory, the environment
// block with the additions, and no inherited handles but the write end of the output pipe when
// output is captured.

#include "platform/Platform.h"
#include "platform/RequestTexts.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Environment.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Utf.h"

#include <memory>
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

// The pipe for captured output: the launcher's read end is not inheritable, the write end is.
bool openOutputPipe(HANDLE& readEnd, HANDLE& writeEnd) {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        return false;
    if (SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0))
        return true;
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return false;
}

// An attribute list that limits what the child inherits to the one handle given.
class InheritOnly {
public:
    explicit InheritOnly(HANDLE handle)
        : m_handle(handle) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_storage = std::make_unique<unsigned char[]>(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.get());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        m_list = list;
        m_ok = UpdateProcThreadAttribute(m_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &m_handle,
                                         sizeof m_handle, nullptr, nullptr) != FALSE;
    }
    ~InheritOnly() {
        if (m_list != nullptr)
            DeleteProcThreadAttributeList(m_list);
    }
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;

    bool ok() const { return m_ok; }
    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return m_list; }

private:
    HANDLE m_handle;
    std::unique_ptr<unsigned char[]> m_storage;
    LPPROC_THREAD_ATTRIBUTE_LIST m_list = nullptr;
    bool m_ok = false;
};

} // namespace

std::optional<StartedProcess> startProcess(const StartRequest& request) {
    if (!detail::acceptableTexts(request))
        return std::nullopt;
    const auto line = win32_backend::buildCommandLine(request.program, request.args);
    if (!line)
        return std::nullopt;
    const auto wideLine = wideFromUtf8(*line);
    const auto wideProgram = wideFromUtf8(request.program);
    const auto wideDir = wideFromUtf8(request.workingDir);
    const auto environment = win32_backend::environmentBlock(request.environment);
    if (!wideLine || !wideProgram || !wideDir || !environment)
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

    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;
    if (request.captureOutput && !openOutputPipe(outputRead, outputWrite))
        return std::nullopt;
    UniqueHandle readEnd(outputRead);
    const UniqueHandle writeEnd(outputWrite); // the launcher's copy goes when the child has its own
    std::optional<InheritOnly> inherit;
    if (request.captureOutput) {
        inherit.emplace(outputWrite);
        if (!inherit->ok())
            return std::nullopt;
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow =
        request.show == WindowShow::MaximizedFocus ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    DWORD flags = CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
    if (inherit) {
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = nullptr; // a server started here reads no input
        startup.StartupInfo.hStdOutput = outputWrite;
        startup.StartupInfo.hStdError = outputWrite;
        startup.lpAttributeList = inherit->list();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    PROCESS_INFORMATION started{};
    std::wstring commandLine = *wideLine; // CreateProcessW may write into its command line
    std::wstring block = *environment;
    // A new process group: a Ctrl+C in the launcher's console does not reach the server.
    if (!CreateProcessW(application->c_str(), commandLine.data(), nullptr, nullptr, inherit ? TRUE : FALSE,
                        flags, block.data(), folder ? folder->c_str() : nullptr, &startup.StartupInfo,
                        &started))
        return std::nullopt;
    const UniqueHandle thread(started.hThread);
    StartedProcess result;
    result.pid = started.dwProcessId;
    result.exitHandle = reinterpret_cast<NativeHandle>(started.hProcess);
    result.output = request.captureOutput ? reinterpret_cast<NativeHandle>(readEnd.release()) : noHandle;
    return result;
}

} // namespace tw::platform
