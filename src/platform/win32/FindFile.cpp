// The file search: FindFirstFileExW with the basic information only (no short names) and large
// fetches. Reparse points (symbolic links, junctions) are never entered. One wide path buffer grows
// and shrinks along the walk.

#include "platform/Platform.h"
#include "platform/win32/Utf.h"

#include <windows.h>

namespace tw::platform {

namespace {

// Owns one open folder search.
class Search {
public:
    Search(const std::wstring& pattern, WIN32_FIND_DATAW& data)
        : m_handle(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH)) {}
    ~Search() {
        if (m_handle != INVALID_HANDLE_VALUE)
            FindClose(m_handle);
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool next(WIN32_FIND_DATAW& data) { return FindNextFileW(m_handle, &data) != FALSE; }

private:
    HANDLE m_handle;
};

bool isDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// A real folder, never a link or junction to one.
bool isFolder(const WIN32_FIND_DATAW& data) {
    const DWORD attributes = data.dwFileAttributes;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           !isDotOrDotDot(data.cFileName);
}

void appendPiece(std::wstring& path, const wchar_t* piece) {
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    path += piece;
}

bool holdsFile(std::wstring& path, const std::wstring& fileName) {
    const std::size_t folderLength = path.size();
    appendPiece(path, fileName.c_str());
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return true;
    path.resize(folderLength);
    return false;
}

// Searches the folder whose path is in `path`; on success `path` holds the file's path.
bool searchFolder(const std::wstring& fileName, std::wstring& path) {
    if (holdsFile(path, fileName))
        return true;
    const std::size_t folderLength = path.size();
    appendPiece(path, L"*");
    WIN32_FIND_DATAW data{};
    Search search(path, data);
    path.resize(folderLength);
    if (!search)
        return false; // unreadable or gone
    do {
        if (!isFolder(data))
            continue;
        appendPiece(path, data.cFileName);
        if (searchFolder(fileName, path))
            return true;
        path.resize(folderLength);
    } while (search.next(data));
    return false;
}

} // namespace

std::string findFileBelow(const std::string& fileName, const std::string& startFolder) {
    const auto wideName = win32_backend::wideFromUtf8(fileName);
    const auto wideFolder = win32_backend::wideFromUtf8(startFolder);
    if (!wideName || !wideFolder || wideName->empty() || wideFolder->empty() ||
        wideName->find(L'\0') != std::wstring::npos || wideFolder->find(L'\0') != std::wstring::npos)
        return {};
    std::wstring path = *wideFolder;
    path.reserve(path.size() + MAX_PATH);
    return searchFolder(*wideName, path) ? win32_backend::utf8FromWide(path) : std::string();
}

} // namespace tw::platform
