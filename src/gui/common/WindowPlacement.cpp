/*
 * Centres a window on its screen's free area; a window with no screen stays put.
 */
#include "gui/common/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

namespace tw {

void centreOnScreen(QWidget& window) {
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

} // namespace tw
