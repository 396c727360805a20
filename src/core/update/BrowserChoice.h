#pragma once

#include "platform/Platform.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tw {

// Starts a program the way platform::startProgram does (tests hand in their own).
using ProgramStarter = std::function<std::optional<std::int64_t>(
    const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
    platform::WindowShow show)>;

// The browser program found on PATH, as a full path; empty when none is found. The first of two
// browsers wins and the second is looked for only when the first is missing: "firefox", then
// "chromium".
QString findBrowser();

} // namespace tw
