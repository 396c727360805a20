#pragma once

namespace tw {

// Makes every combo box announce its label (its accessible name) to screen readers. Qt on Linux
// names a combo box after the text it shows, so "Map:" would be read out as "de_dust2"; the
// shown text stays available as the control's value. Safe to call more than once.
void installAccessibleNames();

} // namespace tw
