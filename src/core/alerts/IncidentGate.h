#pragma once

#include "core/alerts/Alert.h"

#include <chrono>
#include <optional>

namespace tw {

// One message per incident. An incident opens with a server's crash or hang and closes when a run
// holds again (back up) or the operator stops the server. Within one incident only the first end
// is told, the crash-loop brake once, and the end of it once; the restarts in between are counted.
class IncidentGate {
public:
    // A server ended by itself (`hung` false) or was ended for not answering: the alert that opens
    // an incident, or nothing while one is open.
    std::optional<Alert> serverEnded(bool hung, const QStringList& lastLines, const QString& logPath);
    // The operator or the schedule ended the server: the incident, if any, closes untold.
    void serverStopped();
    // The restart waits `wait` after `quickExits` quick exits in a row: told once per incident.
    std::optional<Alert> braked(std::chrono::milliseconds wait, int quickExits);
    // A run has held since its start: the incident closes with "running again".
    std::optional<Alert> runHeld();

    bool incidentOpen() const { return m_open; }

private:
    bool m_open = false;
    bool m_loopTold = false;
    int m_restarts = 0; // ends within the open incident
};

} // namespace tw
