/*
 * Checks the texts of a start request with one shared NUL test; acceptableTexts is the only
 * function the file makes available.
 */
#include "platform/RequestTexts.h"

#include <algorithm>

namespace tw::platform::detail {

namespace {
bool hasNul(const std::string& s) {
    return s.find('\0') != std::string::npos;
}
} // namespace

bool acceptableTexts(const StartRequest& request) {
    if (hasNul(request.program) || hasNul(request.workingDir) ||
        std::any_of(request.args.begin(), request.args.end(), hasNul))
        return false;
    // An empty environment passes, since all_of is true on an empty range.
    return std::all_of(request.environment.begin(), request.environment.end(), [](const auto& variable) {
        return !variable.first.empty() && variable.first.find('=') == std::string::npos &&
               !hasNul(variable.first) && !hasNul(variable.second);
    });
}

} // namespace tw::platform::detail
