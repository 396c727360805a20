#pragma once

#include <QString>

namespace tw {

// The browser program found on PATH, as a full path; empty when none is found. The first of two
// browsers wins and the second is looked for only when the first is missing: "firefox", then
// "chromium".
QString findBrowser();

} // namespace tw
