#pragma once

#include <chrono>

namespace tw {

// Waits at least `duration` on a monotonic clock while the thread's events keep being processed,
// so the window stays live and timers keep ticking. Returns early only when the application is
// leaving its event loop.
void TimeOut(std::chrono::milliseconds duration);

} // namespace tw
