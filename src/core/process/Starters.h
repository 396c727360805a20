#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tw {

// Starts a program and lets it go, as platform::startProgram does (ServerDoc, the browser): its pid,
// or nothing when it could not be started. Tests hand in their own.
using ProgramStarter = std::function<std::optional<std::int64_t>(
    const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
    platform::WindowShow show)>;

// Starts a server process that is watched, as platform::startProcess does.
using ProcessStarter = std::function<std::optional<platform::StartedProcess>(const platform::StartRequest&)>;

} // namespace tw
