/*
 * Small path helpers: adding a native separator, cutting text at a NUL, and finding a file by name
 * in a folder tree. FindFile converts Qt strings to std::filesystem paths in the local 8-bit
 * encoding and back. It searches depth first and never follows symbolic links.
 */
#include "app/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <system_error>

namespace tw {

QString AddBackslash(const QString& path) {
    // An empty path stays empty. The separator is the native one, so on Linux "/srv/hl" becomes
    // "/srv/hl/".
    if (path.isEmpty() || path.endsWith(QDir::separator()))
        return path;
    return path + QDir::separator();
}

QString StripNull(const QString& text) {
    // Everything from the first NUL on is dropped; text without one is returned whole.
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

namespace {

namespace fs = std::filesystem;

bool isFile(const fs::path& path) {
    std::error_code error;
    // The error_code overload makes a missing or unreadable path read as "not a file" instead of
    // throwing.
    return fs::is_regular_file(path, error);
}

// The folder itself is checked first, then each subfolder in listing order, recursively. The first
// match wins, and the listing order is whatever the file system gives.
fs::path findFileBelow(const fs::path& name, const fs::path& folder) {
    if (const fs::path candidate = folder / name; isFile(candidate))
        return candidate;

    std::error_code error;
    fs::directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
    // An unreadable folder ends this branch with an empty path, and the search goes on in its
    // siblings.
    if (error)
        return {};
    for (const fs::directory_entry& entry : entries) {
        // the entry's type comes from the listing itself; links are never followed into
        if (entry.is_symlink(error) || !entry.is_directory(error))
            continue;
        if (fs::path found = findFileBelow(name, entry.path()); !found.empty())
            return found;
    }
    return {};
}

} // namespace

QString FindFile(const QString& fileName, const QString& startFolder) {
    // Empty input gives an empty result without touching the disk.
    if (fileName.isEmpty() || startFolder.isEmpty())
        return {};
    const fs::path found = findFileBelow(fs::path(QFile::encodeName(fileName).toStdString()),
                                         fs::path(QFile::encodeName(startFolder).toStdString()));
    // An empty fs::path, meaning not found, becomes an empty QString.
    return QFile::decodeName(QByteArray::fromStdString(found.string()));
}

QString modPath(const QString& halfLifePath, const QString& modFolder, const QString& name) {
    // Joins with '/' whatever the inputs end with: "/srv/hl", "cstrike", "server.cfg" gives
    // "/srv/hl/cstrike/server.cfg".
    return halfLifePath + QLatin1Char('/') + modFolder + QLatin1Char('/') + name;
}

} // namespace tw
