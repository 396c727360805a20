#pragma once

class QTimer;

namespace tw {

// Switches a periodic timer on. One that already runs keeps running on its current rhythm:
// restarting it would push its next tick back, and a caller that switches it on more often than
// it ticks would keep it from ever ticking.
void switchOn(QTimer& timer);

} // namespace tw
