/*
 * Picks a window id out of a list of top-level windows, either by title text or by owning process,
 * and returns the first match in list order or 0 for none.
 */
#include "core/process/WindowLookup.h"

namespace tw {

namespace {
constexpr qsizetype searchedTitleLength = 255;
}

QString serverWindowSearchText() {
    return QStringLiteral("hlds");
}

std::uintptr_t FindWindowByTitle(const std::vector<platform::TopWindow>& windows, const QString& text) {
    for (const platform::TopWindow& window : windows) {
        const QString title = QString::fromStdString(window.title).left(searchedTitleLength);
        // Empty titles are passed over, so an empty search text cannot match a window that has no
        // title.
        if (!title.isEmpty() && title.contains(text, Qt::CaseInsensitive))
            return window.id;
    }
    return 0;
}

std::uintptr_t FindWindowByTitle(const QString& text) {
    return FindWindowByTitle(platform::topLevelWindows(), text);
}

std::uintptr_t WindowOfProcess(const std::vector<platform::TopWindow>& windows, std::int64_t pid) {
    if (pid <= 0)
        return 0; // windows whose owner is unknown carry pid 0; they belong to no started server
    for (const platform::TopWindow& window : windows)
        if (window.pid == pid)
            return window.id;
    return 0;
}

} // namespace tw
