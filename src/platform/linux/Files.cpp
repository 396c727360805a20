#include "platform/Files.h"

#include "platform/linux/Fd.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tw::platform {

namespace {

using linux_backend::Fd;

ReplaceResult failed(int error, const std::string& doing = {}) {
    const std::string words = std::generic_category().message(error);
    return {ReplaceError::Failed, doing.empty() ? words : doing + ": " + words};
}

ReplaceResult refused(std::string why) {
    return {ReplaceError::Refused, std::move(why)};
}

// Why users other than the launcher's own can add, remove or swap entries of `folder`; empty when
// none can (an administrator can, but then the launcher would be theirs anyway).
std::string openToOthers(const struct stat& folder) {
    if (folder.st_uid != ::geteuid())
        return "the folder belongs to user " + std::to_string(folder.st_uid);
    if (folder.st_mode & S_IWOTH)
        return "everyone may write to the folder";
    if (folder.st_mode & S_IWGRP)
        return "the folder's group may write to it";
    return {};
}

// Gives the new file `fd` the permission bits of `old` and its group: as an administrator its
// owner too; otherwise where the process may not give it that group, no group permission at all,
// so that the writer's own group gains nothing the old file did not give it. Only the bits in
// `allowed` are kept.
bool giveModeOf(int fd, const struct stat& old, mode_t allowed) {
    mode_t mode = old.st_mode & allowed;
    // the owner first: changing it clears the set-user and set-group bits
    if (::geteuid() == 0) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            return false;
    } else if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        mode &= ~mode_t(S_IRWXG | S_ISGID);
    }
    return ::fchmod(fd, mode) == 0;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Reads the whole of `fd`, at most `most` bytes; false (errno set) when it cannot or holds more.
bool readAll(int fd, std::size_t most, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (bytes.size() + std::size_t(n) > most) {
            errno = EFBIG;
            return false;
        }
        bytes.append(buffer, std::size_t(n));
    }
}

// Writes `bytes` to a new temporary file in the folder `dir` and renames it to `name`. The new
// file gets the mode of `modeFrom` when given, else the usual mode of a new file (the umask's);
// `ownerOnly` keeps only the owner's bits, from its creation on.
ReplaceResult writeAndRename(int dir, const std::string& name, std::string_view bytes,
                             const struct stat* modeFrom, bool ownerOnly) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, int(sizeof letters) - 2);
    std::string temporary;
    Fd file;
    for (int attempt = 0; file.get() < 0; ++attempt) {
        temporary = name + '.';
        for (int i = 0; i < 6; ++i)
            temporary += letters[pick(random)];
        temporary += ".tmp";
        // owner-only until it has the old file's mode; a new file gets the umask's, as any would
        file.reset(::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            modeFrom || ownerOnly ? 0600 : 0666));
        if (file.get() < 0 && (errno != EEXIST || attempt == 100))
            return failed(errno);
    }
    const auto removeTemporary = [&] { ::unlinkat(dir, temporary.c_str(), 0); };
    if (modeFrom && !giveModeOf(file.get(), *modeFrom, ownerOnly ? mode_t(S_IRWXU) : mode_t(07777))) {
        const int error = errno;
        removeTemporary();
        return failed(error, "the permissions of the old file cannot be given to the new one");
    }
    // a full disk shows in the write, the flush or the close; any of them keeps the old file
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || ::close(file.release()) != 0) {
        const int error = errno;
        removeTemporary();
        return failed(error);
    }
    if (::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
        const int error = errno;
        removeTemporary();
        return failed(error);
    }
    return {};
}

std::pair<std::string, std::string> splitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == 0)
        return {"/", path.substr(1)};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

ReplaceResult replaceIn(const std::string& folder, const std::string& name, const FileReplacement& request,
                        bool followedLink) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReplaceResult{ReplaceError::FolderNotFound, {}}
                                                   : failed(errno);
    struct stat folderState {};
    if (::fstat(dir.get(), &folderState) != 0)
        return failed(errno);
    const std::string open = openToOthers(folderState);

    struct stat old {};
    const bool exists = ::fstatat(dir.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return failed(errno);
    if (exists && S_ISLNK(old.st_mode)) {
        if (!open.empty())
            return refused("it is a symbolic link, and " + open + "; the launcher does not follow it there");
        // the launcher's own link: the file it names is replaced, in its own folder, by the same rules
        const std::unique_ptr<char, decltype(&std::free)> target(
            ::realpath((folder + '/' + name).c_str(), nullptr), &std::free);
        if (!target || followedLink)
            return failed(target ? ELOOP : errno, "following the symbolic link");
        const auto [targetFolder, targetName] = splitPath(target.get());
        return replaceIn(targetFolder, targetName, request, true);
    }
    if (exists) {
        if (!S_ISREG(old.st_mode))
            return failed(EINVAL, "it is not a plain file");
        if (!open.empty() && old.st_uid != ::geteuid())
            return refused("it belongs to user " + std::to_string(old.st_uid) + ", and " + open);
        // a file without any write bit is read-only even for an administrator, who could replace it
        if ((old.st_mode & 0222) == 0 || ::faccessat(dir.get(), name.c_str(), W_OK, AT_EACCESS) != 0)
            return {ReplaceError::ReadOnly, {}};
    }

    std::string oldBytes;
    OldFileUse use = OldFileUse::Replace;
    if (request.decide) {
        if (exists) {
            const Fd in(
                ::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat opened {};
            if (in.get() < 0 || ::fstat(in.get(), &opened) != 0)
                return failed(errno, "reading the old file");
            // swapped since it was examined: not the file the checks were about
            if (opened.st_dev != old.st_dev || opened.st_ino != old.st_ino)
                return failed(EAGAIN, "the file was replaced while being saved");
            if (!readAll(in.get(), request.largestOldFile, oldBytes))
                return failed(errno, "reading the old file");
        }
        use = request.decide(exists ? &oldBytes : nullptr);
    }
    if (use == OldFileUse::Leave)
        return {ReplaceError::Left, {}};
    if (use == OldFileUse::ReplaceKeepingBackup && exists) {
        const std::string backup = name + request.backupSuffix;
        ReplaceResult kept = writeAndRename(dir.get(), backup, oldBytes, &old, request.ownerOnly);
        if (kept.error != ReplaceError::None) {
            kept.detail = "keeping a copy as " + backup + ": " + kept.detail;
            return kept;
        }
    }
    if (ReplaceResult written =
            writeAndRename(dir.get(), name, request.bytes, exists ? &old : nullptr, request.ownerOnly);
        written.error != ReplaceError::None)
        return written;
    // the rename is on disk only once the folder's entries are
    if (::fsync(dir.get()) != 0)
        return failed(errno, "the file was replaced, but its folder could not be synced to disk");
    return {};
}

} // namespace

ReplaceResult replaceFile(const FileReplacement& replacement) {
    return replaceIn(replacement.folder, replacement.name, replacement, false);
}

unsigned eightBitCodePage() {
    return 1252;
}

} // namespace tw::platform
