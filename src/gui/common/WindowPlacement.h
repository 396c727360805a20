#pragma once

class QWidget;

namespace tw {

// Moves a top-level window to the middle of the free area of the screen it is on.
void centreOnScreen(QWidget& window);

} // namespace tw
