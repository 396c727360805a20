// The private runtime folder and the user at the other end of a local socket (Linux).

#include "Support.h"
#include "platform/LocalControl.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tw::test;
using tw::platform::peerUserId;
using tw::platform::preparePrivateFolder;

// lstat reports a symlink's own mode, not its target's; the mask keeps the permission, setuid,
// setgid and sticky bits; a missing path gives 0, which never matches 0700.
unsigned modeOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(PrivateFolder, MissingFolderIsMadeForTheUserAlone) {
    const TempDir dir;
    const std::string folder = dir.str() + "/tarnwick-test";

    EXPECT_EQ(preparePrivateFolder(folder), folder);

    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(preparePrivateFolder(folder), folder); // and is taken as it is the next time
}

TEST(PrivateFolder, FolderOthersCouldReachOrReplaceIsRefused) {
    struct Case {
        const char* name;
        std::function<bool(const std::string& path, const std::string& privateFolder)> make;
    };
    // Each make() builds, at the given path, something preparePrivateFolder must refuse, and
    // returns false when it could not be set up.
    const Case cases[] = {
        {"readable by others",
         [](const std::string& p, const std::string&) {
             // The chmod after mkdir is needed because the umask may strip bits from mkdir's mode;
             // with a umask of 077, mkdir alone would give 0700 and the case would test nothing.
             return ::mkdir(p.c_str(), 0755) == 0 && ::chmod(p.c_str(), 0755) == 0;
         }},
        {"searchable by the group",
         [](const std::string& p, const std::string&) {
             // chmod to 0710 adds only group search to a folder that is otherwise private.
             return ::mkdir(p.c_str(), 0700) == 0 && ::chmod(p.c_str(), 0710) == 0;
         }},
        {"a link to a private folder",
         [](const std::string& p, const std::string& target) {
             // The target was prepared as a valid private folder, so only the link itself makes
             // the case wrong.
             return ::symlink(target.c_str(), p.c_str()) == 0;
         }},
        {"a file",
         [](const std::string& p, const std::string&) {
             const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0700);
             return fd >= 0 && ::close(fd) == 0;
         }},
        {"owned by another user",
         [](const std::string& p, const std::string&) {
             // Only root may chown to uid 65534, and the geteuid check makes other users skip the
             // attempt.
             return ::geteuid() == 0 && ::mkdir(p.c_str(), 0700) == 0 &&
                    ::chown(p.c_str(), 65534, 65534) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string target = dir.str() + "/private";
        ASSERT_EQ(preparePrivateFolder(target), target);
        const std::string folder = dir.str() + "/tarnwick-test";
        if (!c.make(folder, target)) {
            // Run as root, every case must be set up; otherwise only the chown case may be
            // skipped.
            EXPECT_NE(::geteuid(), 0u) << "the case could not be set up";
            continue; // only root can give a folder away
        }
        // The mode is taken before the call, so the comparison after it shows that nothing was
        // chmod-ed.
        const unsigned mode = modeOf(folder);

        EXPECT_EQ(preparePrivateFolder(folder), "");

        EXPECT_EQ(modeOf(folder), mode) << "a refused folder is left as it is";
    }
}

TEST(PrivateFolder, TheEnvironmentChoosesTheRuntimeFolder) {
    const TempDir dir;
    const std::string chosen = dir.str() + "/runtime";
    {
        const ScopedEnv env("TARNWICK_RUNTIME_DIR", chosen);
        EXPECT_EQ(tw::platform::privateRuntimeFolder(), chosen);
        EXPECT_EQ(modeOf(chosen), 0700u);
    }
    {
        const ScopedEnv env("TARNWICK_RUNTIME_DIR", dir.str() + "/missing/runtime");
        // The parent "missing" does not exist, so the folder cannot be made and "" comes back.
        EXPECT_EQ(tw::platform::privateRuntimeFolder(), "") << "only the last folder is made";
    }
    const ScopedEnv env("TARNWICK_RUNTIME_DIR", std::nullopt);
    // With the variable unset, the folder follows the effective uid: for euid 1000 it is
    // /tmp/tarnwick-1000.
    EXPECT_EQ(tw::platform::privateRuntimeFolder(), "/tmp/tarnwick-" + std::to_string(::geteuid()));
}

TEST(PeerUser, ConnectedSocketTellsItsPeersUser) {
    int pair[2];
    // Both ends belong to this process, so the peer's user is our own euid.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);

    EXPECT_EQ(peerUserId(pair[0]), std::optional<long>(::geteuid()));
    EXPECT_EQ(tw::platform::ownUserId(), std::optional<long>(::geteuid()));
    EXPECT_EQ(peerUserId(pipeEnds[0]), std::nullopt) << "a pipe is no socket";
    EXPECT_EQ(peerUserId(-1), std::nullopt);

    for (const int fd : {pair[0], pair[1], pipeEnds[0], pipeEnds[1]})
        ::close(fd);
}

} // namespace
