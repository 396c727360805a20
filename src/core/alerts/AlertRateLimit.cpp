/*
 * Keeps a sliding window. m_sent holds the times of counted messages, oldest first, and m_held
 * counts refused alerts by kind name. Once anything is held, later alerts are held too until
 * takeSummary sends one summary, so no single alert overtakes the held ones.
 */
#include "core/alerts/AlertRateLimit.h"

#include <QStringList>

namespace tw {

AlertRateLimit::AlertRateLimit(int limit, std::chrono::milliseconds window)
    : m_limit(limit)
    , m_window(window) {}

void AlertRateLimit::forgetOld(Clock::time_point now) {
    // A time exactly one window old leaves: with a 60 s window, a message sent at t=0 frees its
    // place at t=60 s.
    while (!m_sent.empty() && now - m_sent.front() >= m_window)
        m_sent.pop_front();
}

bool AlertRateLimit::admit(const Alert& alert, Clock::time_point now) {
    forgetOld(now);
    // Room alone is not enough while alerts are held; they must be summed up first.
    if (m_held.isEmpty() && int(m_sent.size()) < m_limit) {
        m_sent.push_back(now);
        return true;
    }
    ++m_held[alertKindName(alert.kind)];
    return false;
}

std::optional<AlertRateLimit::Clock::time_point> AlertRateLimit::summaryTime() const {
    if (m_held.isEmpty())
        return std::nullopt;
    // There is room already: the steady clock's epoch, which is never later than now, marks the
    // summary as due at once.
    if (int(m_sent.size()) < m_limit || m_sent.empty())
        return Clock::time_point{};
    // Otherwise the summary is due when the oldest counted message leaves the window.
    return m_sent.front() + m_window;
}

std::optional<Alert> AlertRateLimit::takeSummary(Clock::time_point now) {
    forgetOld(now);
    if (m_held.isEmpty() || int(m_sent.size()) >= m_limit)
        return std::nullopt;
    int total = 0;
    QStringList counts;
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it) {
        total += it.value();
        counts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    }
    m_held.clear();
    m_sent.push_back(now);
    // Truncated to whole minutes: a 90 s window reads "1 minutes".
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(m_window).count();
    return Alert{AlertKind::Summary,
                 QStringLiteral("%1 more alerts in %2 minutes were held back: %3")
                     .arg(total)
                     .arg(minutes)
                     .arg(counts.join(QStringLiteral(", "))),
                 {},
                 {}};
}

} // namespace tw
