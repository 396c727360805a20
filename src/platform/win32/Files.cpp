/*
 * Replaces a file's contents in a folder. replaceFile first checks the folder and what stands at
 * the target name. When request.decide is set, it reads the old bytes and lets decide choose to
 * leave the file, replace it, or replace it with a backup. Each write goes through writeAndMove: a
 * fresh temporary file beside the target is filled and flushed, then moved over the target, so a
 * failure leaves the old file in place. Last, replaceFile tries to flush the folder.
 */
#include "platform/Files.h"

#include "platform/win32/Handle.h"
#include "platform/win32/Utf.h"

#include <random>
#include <windows.h>

namespace tw::platform {

namespace {

using win32_backend::UniqueHandle;

std::string systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes FormatMessageW allocate `text`, which LocalFree
    // releases. On failure `text` stays null and length is 0, so `words` is empty.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words(text ? text : L"", length);
    LocalFree(text);
    // System messages end with a line break. Trimming it and trailing blanks lets the text sit
    // inside longer details.
    while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' '))
        words.pop_back();
    // An error with no message text is shown by its number.
    return words.empty() ? "system error " + std::to_string(error) : win32_backend::utf8FromWide(words);
}

ReplaceResult failed(DWORD error, const std::string& doing = {}) {
    const std::string words = systemMessage(error);
    return {ReplaceError::Failed, doing.empty() ? words : doing + ": " + words};
}

bool readAll(HANDLE file, std::size_t most, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr))
            return false;
        if (n == 0)
            return true;
        // A file of exactly `most` bytes still fits. The error is set so the caller's GetLastError
        // reports the size as the reason.
        if (bytes.size() + n > most) {
            SetLastError(ERROR_FILE_TOO_LARGE);
            return false;
        }
        bytes.append(buffer, n);
    }
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // Chunks of at most 0x10000000 bytes keep each length within a DWORD.
        const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : DWORD(bytes.size());
        DWORD written = 0;
        // A write of zero bytes counts as failure, so the loop cannot spin without end.
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Writes `bytes` to a new temporary file in `folder` and moves it over `target`. The new file takes
// its access rules from the folder, as any new file there.
ReplaceResult writeAndMove(const std::wstring& target, std::string_view bytes) {
    static const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // The array size counts the terminating NUL, so the upper bound is size minus 2: index 35, the
    // last digit, never the NUL.
    std::uniform_int_distribution<int> pick(0, int(sizeof letters / sizeof letters[0]) - 2);
    std::wstring temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; created == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = target + L'.';
        for (int i = 0; i < 6; ++i)
            temporary += letters[pick(random)];
        temporary += L".tmp";
        // CREATE_NEW fails rather than opening a file that is already there. Sharing 0 keeps
        // others out while it is written.
        created = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
        // Only a name clash is retried with new letters. After the try with attempt 100, that is
        // 101 tries, the clash is returned as a failure.
        if (created == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || attempt == 100))
            return failed(GetLastError());
    }
    UniqueHandle file(created);
    // a full disk shows in the write or the flush; either keeps the old file
    if (!writeAll(file.get(), bytes) || !FlushFileBuffers(file.get())) {
        const DWORD error = GetLastError();
        // The handle is closed before DeleteFileW and MoveFileExW act on the temporary file.
        CloseHandle(file.release());
        DeleteFileW(temporary.c_str());
        return failed(error);
    }
    CloseHandle(file.release());
    // The target is replaced by the move. MOVEFILE_WRITE_THROUGH makes the call return only once
    // the move is done on disk.
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        // The target is untouched by a failed move, so only the temporary file needs removing.
        DeleteFileW(temporary.c_str());
        return failed(error);
    }
    return {};
}

} // namespace

ReplaceResult replaceFile(const FileReplacement& request) {
    const std::optional<std::wstring> folder = win32_backend::wideFromUtf8(request.folder);
    const std::optional<std::wstring> name = win32_backend::wideFromUtf8(request.name);
    const std::optional<std::wstring> suffix = win32_backend::wideFromUtf8(request.backupSuffix);
    if (!folder || !name || !suffix)
        return {ReplaceError::Failed, "the path is not valid UTF-8"};
    const DWORD folderAttributes = GetFileAttributesW(folder->c_str());
    // A path that is missing and a path that is a file both count as no folder.
    if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return {ReplaceError::FolderNotFound, {}};
    const std::wstring target = *folder + L'\\' + *name;

    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // A target that is simply absent is fine. Any other reason GetFileAttributesW failed, such as
    // denied access, stops the replacement.
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
        return failed(GetLastError());
    if (exists) {
        // The link check comes first, so a link to a folder is refused rather than reported as not
        // a plain file.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return {ReplaceError::Refused, "it is a link; the launcher does not follow it"};
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return {ReplaceError::Failed, "it is not a plain file"};
        if (attributes & FILE_ATTRIBUTE_READONLY)
            return {ReplaceError::ReadOnly, {}};
    }

    std::string oldBytes;
    OldFileUse use = OldFileUse::Replace;
    if (request.decide) {
        if (exists) {
            const UniqueHandle in(CreateFileW(target.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            if (!in || !readAll(in.get(), request.largestOldFile, oldBytes))
                return failed(GetLastError(), "reading the old file");
        }
        // A null pointer tells decide that there is no old file. Otherwise it sees the bytes read.
        use = request.decide(exists ? &oldBytes : nullptr);
    }
    if (use == OldFileUse::Leave)
        return {ReplaceError::Left, {}};
    // oldBytes is filled here, because ReplaceKeepingBackup can only come from decide and the file
    // exists. The backup goes through the same temporary-file move, so it replaces an earlier
    // backup of the same name.
    if (use == OldFileUse::ReplaceKeepingBackup && exists) {
        ReplaceResult kept = writeAndMove(target + *suffix, oldBytes);
        if (kept.error != ReplaceError::None) {
            kept.detail = "keeping a copy as " + request.name + request.backupSuffix + ": " + kept.detail;
            return kept;
        }
    }
    // The backup, when written, stays even if this write fails.
    if (ReplaceResult written = writeAndMove(target, request.bytes); written.error != ReplaceError::None)
        return written;
    // a folder can be flushed only when opened for writing, which needs rights the launcher may
    // lack; the move itself is then as durable as the file system makes it
    const UniqueHandle handle(CreateFileW(folder->c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle)
        FlushFileBuffers(handle.get());
    return {};
}

unsigned eightBitCodePage() {
    // GetACP gives the system's active ANSI code page.
    return GetACP();
}

} // namespace tw::platform
