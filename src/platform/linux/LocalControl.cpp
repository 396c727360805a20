/*
 * Prepares the folder used for local control and tells which user sits on each side of a socket. A
 * folder chosen through the environment is only created and checked to be a folder. The default
 * folder under /tmp must also be a real folder, owned by the effective user, with mode exactly
 * 0700.
 */
#include "platform/LocalControl.h"

#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::platform {

namespace {

// Creates `path` with mode 0700 (less where the umask says so) unless it exists.
bool madeOrThere(const char* path) {
    return ::mkdir(path, 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string preparePrivateFolder(const std::string& path) {
    if (path.empty() || !madeOrThere(path.c_str()))
        return {};
    struct stat status {};
    // lstat is used, so a symbolic link at the path is refused. An existing folder with any other
    // mode bits is refused, not changed.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & 0777) != 0700)
        return {};
    return path;
}

std::string privateRuntimeFolder() {
    if (const char* chosen = std::getenv("TARNWICK_RUNTIME_DIR"); chosen != nullptr && *chosen != '\0') {
        struct stat status {};
        if (!madeOrThere(chosen) || ::stat(chosen, &status) != 0 || !S_ISDIR(status.st_mode))
            return {};
        return chosen;
    }
    return preparePrivateFolder("/tmp/tarnwick-" + std::to_string(::geteuid()));
}

std::optional<long> ownUserId() {
    return static_cast<long>(::geteuid());
}

std::optional<long> peerUserId(std::intptr_t descriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    // Any failure, or a reply of another size, gives nothing rather than a guessed id.
    if (descriptor < 0 ||
        ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return static_cast<long>(credentials.uid);
}

} // namespace tw::platform
