#pragma once

#include "platform/Platform.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw {

// The image names a server process of a Half-Life folder ends in: the Windows server (natively or
// through Wine) and the native Linux server.
QStringList serverImageNames();

// The processes of `processes` that are servers of `halfLifeFolder`: their image name ends in the
// image name of one of the servers (letter case ignored) and their program file, as `programPath` tells it,
// lies directly in that folder. Servers of other folders, and processes whose program is not known, are left
// out.
std::vector<std::int64_t> serversOfFolder(const std::vector<platform::ProcessEntry>& processes,
                                          const std::function<std::string(std::int64_t)>& programPath,
                                          const QString& halfLifeFolder);
// The same over the processes running now, each held by a handle (platform::openProcess): only the
// launcher's own user's processes, and only while the program read through the handle still lies in
// the folder. Other users' servers are left out, whatever their image name and path look like.
std::vector<platform::ProcessHandle> serversOfFolder(const QString& halfLifeFolder);

// For the Server Console where the launcher may end other users' programs (root, an elevated
// administrator): it adopts and ends only its own user's servers. Empty otherwise.
QString otherUsersServersNote();

} // namespace tw
