#pragma once

#include "platform/Platform.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace tw {

// The processes of `processes` whose image name ends in `name`, letter case ignored.
// An empty name matches nothing.
std::vector<std::int64_t> processesNamed(const std::vector<platform::ProcessEntry>& processes,
                                         const QString& name);

// Ends every running process whose image name ends in `name` (letter case ignored), not only the
// one the launcher started. True when at least one matched, whether or not it could be ended.
bool Killapp(const QString& name);

} // namespace tw
