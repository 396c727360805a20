#pragma once

#include "platform/Platform.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw {

// The image name a server process of a Half-Life folder ends in.
QString serverImageName();

// The processes of `processes` that are servers of `halfLifeFolder`: their image name ends in the
// server's image name (letter case ignored) and their program file, as `programPath` tells it, lies
// directly in that folder. Servers of other folders, and processes whose program is not known,
// are left out.
std::vector<std::int64_t> serversOfFolder(const std::vector<platform::ProcessEntry>& processes,
                                          const std::function<std::string(std::int64_t)>& programPath,
                                          const QString& halfLifeFolder);
// The same over the processes running now.
std::vector<std::int64_t> serversOfFolder(const QString& halfLifeFolder);

} // namespace tw
