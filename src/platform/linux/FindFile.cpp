// The file search: one walk over directory file descriptors. Entry types come from the listing
// itself (d_type); only file systems that leave it unknown cost an fstatat per entry. One path
// buffer grows and shrinks along the walk, so an entry costs no allocation.

#include "platform/Platform.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::platform {

namespace {

// Owns one open folder listing; closing it closes its file descriptor too.
class Listing {
public:
    explicit Listing(int folderFd)
        : m_dir(folderFd >= 0 ? fdopendir(folderFd) : nullptr) {
        if (folderFd >= 0 && m_dir == nullptr)
            close(folderFd);
    }
    ~Listing() {
        if (m_dir != nullptr)
            closedir(m_dir);
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    explicit operator bool() const { return m_dir != nullptr; }
    int fd() const { return dirfd(m_dir); }
    const dirent* next() { return readdir(m_dir); }

private:
    DIR* m_dir;
};

int openFolder(int parentFd, const char* name) {
    return openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A real folder, never a link to one.
bool isFolder(int folderFd, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat info {};
    return fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// A regular file (a link to one counts, as the name then opens a file).
bool holdsFile(int folderFd, const char* fileName) {
    struct stat info {};
    return fstatat(folderFd, fileName, &info, 0) == 0 && S_ISREG(info.st_mode);
}

void appendPiece(std::string& path, const char* piece) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += piece;
}

// Searches the open folder whose path is in `path`; on success `path` holds the file's path.
bool searchFolder(Listing& folder, const std::string& fileName, std::string& path) {
    const std::size_t folderLength = path.size();
    if (holdsFile(folder.fd(), fileName.c_str())) {
        appendPiece(path, fileName.c_str());
        return true;
    }
    while (const dirent* entry = folder.next()) {
        if (isDotOrDotDot(entry->d_name) || !isFolder(folder.fd(), *entry))
            continue;
        Listing sub(openFolder(folder.fd(), entry->d_name));
        if (!sub)
            continue; // unreadable, or replaced by a link since it was listed
        appendPiece(path, entry->d_name);
        if (searchFolder(sub, fileName, path))
            return true;
        path.resize(folderLength);
    }
    return false;
}

} // namespace

std::string findFileBelow(const std::string& fileName, const std::string& startFolder) {
    if (fileName.empty() || startFolder.empty() || fileName.find('\0') != std::string::npos ||
        startFolder.find('\0') != std::string::npos)
        return {};
    // the start folder itself may be reached through a link; only links below it are not followed
    Listing start(open(startFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!start)
        return {};
    std::string path = startFolder;
    path.reserve(startFolder.size() + 256);
    return searchFolder(start, fileName, path) ? path : std::string();
}

} // namespace tw::platform
