/*
 * Clicks alternate checked and unchecked; a grey box turns checked.
 */
#include "gui/window/LauncherCheckBox.h"

namespace tw {

void LauncherCheckBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace tw
