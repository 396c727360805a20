#pragma once

#include "core/process/Starters.h"
#include "core/update/BrowserChoice.h"

#include <QString>

namespace tw {

// Opens `url` in a web browser; false when no browser could be opened.
// On Windows the system's default browser opens it (no program is searched on the disk and
// `start` is not used); elsewhere findBrowser()'s browser is started with `start`, maximized.
bool openInBrowser(const QString& url, const ProgramStarter& start);

} // namespace tw
