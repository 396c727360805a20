/*
 * Tracks one incident with three fields. serverEnded opens it and counts the restarts that follow,
 * braked reports the crash-loop brake once per incident, and runHeld or serverStopped close it and
 * reset every field. Callers turn the alerts returned here into messages; an empty optional means
 * stay silent.
 */
#include "core/alerts/IncidentGate.h"

namespace tw {

std::optional<Alert> IncidentGate::serverEnded(bool hung, const QStringList& lastLines,
                                               const QString& logPath) {
    // Each end is counted, including those inside an open incident, which give no alert.
    ++m_restarts;
    if (m_open)
        return std::nullopt;
    m_open = true;
    m_loopTold = false;
    // Set to 1 because the end that opens the incident is its first restart.
    m_restarts = 1;
    if (hung)
        return Alert{
            AlertKind::Hung, QStringLiteral("hung: not answering, ended and started again"), {}, logPath};
    return Alert{AlertKind::Crashed, QStringLiteral("crashed"), lastLines, logPath};
}

void IncidentGate::serverStopped() {
    m_open = false;
    m_loopTold = false;
    m_restarts = 0;
}

std::optional<Alert> IncidentGate::braked(std::chrono::milliseconds wait, int quickExits) {
    // Silent outside an incident, since a brake without an opened incident has nothing to add to.
    if (!m_open || m_loopTold)
        return std::nullopt;
    m_loopTold = true;
    // Rounded up, so 1500 ms reads "2 s" and a positive wait never shows as 0.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    return Alert{
        AlertKind::CrashLoop,
        QStringLiteral("crash loop: %1 quick exits, next start in %2 s").arg(quickExits).arg(seconds),
        {},
        {}};
}

std::optional<Alert> IncidentGate::runHeld() {
    if (!m_open)
        return std::nullopt;
    // Read before serverStopped sets it back to 0.
    const int restarts = m_restarts;
    serverStopped();
    return Alert{AlertKind::BackUp,
                 restarts == 1 ? QStringLiteral("running again after 1 restart")
                               : QStringLiteral("running again after %1 restarts").arg(restarts),
                 {},
                 {}};
}

} // namespace tw
