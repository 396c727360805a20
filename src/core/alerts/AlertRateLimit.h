#pragma once

#include "core/alerts/Alert.h"

#include <QMap>
#include <chrono>
#include <deque>
#include <optional>

namespace tw {

// No more than `limit` messages in any `window`; what comes beyond is held back and told in one
// summary once the window has room again. Times are any steady clock's.
class AlertRateLimit {
public:
    using Clock = std::chrono::steady_clock;
    AlertRateLimit(int limit, std::chrono::milliseconds window);

    // True when `alert` may be sent now (and counts it); false when it is held back.
    bool admit(const Alert& alert, Clock::time_point now);
    // When the held-back alerts may be summed up: the moment the window has room; nothing when
    // none is held.
    std::optional<Clock::time_point> summaryTime() const;
    // The summary of what was held back, counted as sent, when its time has come; else nothing.
    std::optional<Alert> takeSummary(Clock::time_point now);

private:
    void forgetOld(Clock::time_point now);

    int m_limit;
    std::chrono::milliseconds m_window;
    std::deque<Clock::time_point> m_sent;
    QMap<QString, int> m_held; // by kind name
};

} // namespace tw
