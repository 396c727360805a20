#pragma once

#include <QString>

namespace tw {

// The web browser that opens the product's web site, as a full path; empty when none is found.
// The first of two browsers wins and the second is looked for only when the first is missing:
// on Windows "netscape.exe", then "iexplore.exe", searched on drive C:; elsewhere "firefox",
// then "chromium", searched on PATH.
QString findBrowser();

} // namespace tw
