/*
 * Case-blind suffix test comparing both strings from their ends, so "HLDS.EXE" ends with ".exe".
 */
#include "platform/Platform.h"

#include <algorithm>

namespace tw::platform {

namespace {
// Only ASCII A to Z are folded; other bytes, UTF-8 pieces included, compare exactly.
char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool imageNameEndsWith(const std::string& imageName, const std::string& suffix) {
    if (suffix.empty() || suffix.size() > imageName.size())
        return false;
    return std::equal(suffix.rbegin(), suffix.rend(), imageName.rbegin(),
                      [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

} // namespace tw::platform
