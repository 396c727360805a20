/*
 * Counts a server's quick exits in a row, and nextWait turns the count beyond the threshold into a
 * doubling wait, capped at the longest.
 */
#include "core/process/CrashBrake.h"

#include <algorithm>

namespace tw {

void CrashBrake::noteRun(std::chrono::milliseconds ran) {
    if (ran < m_timings.quickExit)
        ++m_quickExits;
    else
        m_quickExits = 0;
}

std::chrono::milliseconds CrashBrake::nextWait() const {
    // With the defaults: 2 quick exits wait 0, 3 wait 30 s, 5 wait 120 s, and 8 or more reach the
    // 600 s cap.
    const int beyond = m_quickExits - m_timings.quickExitsBeforeBrake;
    if (beyond < 0)
        return std::chrono::milliseconds{0};
    std::chrono::milliseconds wait = m_timings.firstWait;
    // Doubling stops once the cap is reached, so a long run of exits cannot grow the wait without
    // bound.
    for (int doubling = 0; doubling < beyond && wait < m_timings.longestWait; ++doubling)
        wait *= 2;
    return std::min(wait, m_timings.longestWait);
}

} // namespace tw
