#pragma once
// What the local control socket needs from the system: a folder only this user can reach, and the
// user at the other end of a connected socket. No Qt; UTF-8 paths.

#include <cstdint>
#include <optional>
#include <string>

namespace tw::platform {

// The folder for the launcher's locks and control sockets, the same for every program and every
// login of this user (a service of the user and an SSH login agree; no session variable decides),
// created when missing; an empty string when it is refused or cannot be made.
// - The environment variable TARNWICK_RUNTIME_DIR, when set and not empty, names it: the user chose
//   it, so it is used as it is (created with mode 0700 when missing; it must be a folder).
// - Linux: /tmp/tarnwick-<effective uid>, through preparePrivateFolder.
// - Windows: "tarnwick" in the user's temp folder, which its access list keeps to the user.
std::string privateRuntimeFolder();

// Makes `path` the user's private folder: created with mode 0700 when missing, then accepted only
// when it is a folder itself (not a link to one), owned by this process's effective user, with the
// permission bits 0700 (nothing for group and others); otherwise refused with an empty string and
// left as it is. In a sticky folder such as /tmp no other user can then replace it. On Windows the
// folder is created, and accepted when it is a folder.
std::string preparePrivateFolder(const std::string& path);

// This process's effective user id; nothing on Windows, where a pipe's access list decides who may
// connect.
std::optional<long> ownUserId();

// The effective user id of the process at the other end of the connected local socket
// `descriptor`, as the kernel recorded it at connect (Linux: SO_PEERCRED); nothing when it cannot
// be told, and always nothing on Windows.
std::optional<long> peerUserId(std::intptr_t descriptor);

} // namespace tw::platform
