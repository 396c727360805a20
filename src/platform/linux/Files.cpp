#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::platform {

bool copyModeAndOwner(const std::string& existingPath, int descriptor) {
    struct stat old {};
    if (::stat(existingPath.c_str(), &old) != 0)
        return false;
    // the owner first: changing it clears the set-user and set-group bits
    if (::geteuid() == 0 && ::fchown(descriptor, old.st_uid, old.st_gid) != 0)
        return false;
    return ::fchmod(descriptor, old.st_mode & 07777) == 0;
}

bool syncFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && synced;
}

unsigned eightBitCodePage() {
    return 1252;
}

} // namespace tw::platform
