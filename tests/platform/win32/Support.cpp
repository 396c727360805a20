// What the platform tests need that differs on Windows.

#include "Support.h"

#include <windows.h>

namespace tw::test::os {

namespace {
std::wstring wide(const std::string& utf8) {
    return fromUtf8(utf8).wstring();
}
} // namespace

// The Win32 environment, which CreateProcessW hands on and the stand-ins read.
std::optional<std::string> getEnv(const std::string& name) {
    const std::wstring wideName = wide(name);
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(wideName.c_str(), value.data(), size));
    return toUtf8(std::filesystem::path(value));
}

void setEnv(const std::string& name, const std::optional<std::string>& value) {
    SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
}

char pathListSeparator() {
    return ';';
}

// The stand-ins are built into the folder of the test programs.
std::string standinProgram(const std::string& fileName) {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        self.resize(self.size() * 2);
    }
    return toUtf8(std::filesystem::path(self).parent_path() / fileName);
}

std::string awkwardFolderName() {
    return "srv dir; $(touch x) `id` 'q' & ü %TEMP% ^ (1) !x! ☃";
}

std::vector<std::string> systemOnlyArgs() {
    return {}; // text that is not UTF-8 cannot be passed on: startProgram refuses it
}

// Windows ignores the two lowest bits of a process id when it opens a process: the id one above
// this process's own opens this very process, yet no process has it.
std::int64_t pidOfNoProcess() {
    return static_cast<std::int64_t>(GetCurrentProcessId()) + 1;
}

bool handleIsReady(platform::NativeHandle handle) {
    return WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 0) == WAIT_OBJECT_0;
}

std::optional<std::string> readWaitingOutput(platform::NativeHandle output) {
    const auto pipe = reinterpret_cast<HANDLE>(output);
    std::string text;
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr))
            return text.empty() ? std::nullopt : std::optional<std::string>(text); // closed (broken pipe)
        if (waiting == 0)
            return text;
        std::string chunk(waiting, '\0');
        DWORD read = 0;
        if (!ReadFile(pipe, chunk.data(), waiting, &read, nullptr))
            return text.empty() ? std::nullopt : std::optional<std::string>(text);
        text.append(chunk, 0, read);
    }
}

void processOwnEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace tw::test::os
