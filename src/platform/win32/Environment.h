#pragma once
// The environment block a started program gets: the launcher's own with some variables set on top.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tw::platform::win32_backend {

// A block for CreateProcessW with CREATE_UNICODE_ENVIRONMENT: "NAME=VALUE" texts, each ended by a
// NUL, sorted by name without regard to case (as Windows keeps it), the whole ended by one more
// NUL. An addition replaces a variable of the same name in any letter case. Nothing when a text
// is not valid UTF-8.
std::optional<std::wstring>
environmentBlock(const std::vector<std::pair<std::string, std::string>>& additions);

} // namespace tw::platform::win32_backend
