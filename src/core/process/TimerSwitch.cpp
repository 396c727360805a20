/*
 * Starts the timer only when it is stopped, leaving a running one alone.
 */
#include "core/process/TimerSwitch.h"

#include <QTimer>

namespace tw {

void switchOn(QTimer& timer) {
    if (!timer.isActive())
        timer.start();
}

} // namespace tw
