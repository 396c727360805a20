#pragma once

#include "platform/Platform.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace tw {

// The first window of `windows` (topmost first) whose title contains `text`, letter case ignored;
// only the first 255 characters of a title are searched. 0 when no title contains it.
std::uintptr_t FindWindowByTitle(const std::vector<platform::TopWindow>& windows, const QString& text);
// The same over the desktop's top-level windows as they are now.
std::uintptr_t FindWindowByTitle(const QString& text);

// What the title of a server's console window holds, for FindWindowByTitle.
QString serverWindowSearchText();

// The first window of `windows` (topmost first) owned by process `pid`; 0 when it has none.
std::uintptr_t WindowOfProcess(const std::vector<platform::TopWindow>& windows, std::int64_t pid);

} // namespace tw
