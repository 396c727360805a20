#pragma once

#include <QGroupBox>
#include <QJsonArray>

class QListWidget;

namespace tw {

// The Server Console's "Incidents" list: the server's incidents of the last 30 days (crashes,
// hangs, crash loops, recoveries, planned restarts, updates), newest first, each with its time and,
// where there is one, the log of its run.
class IncidentList final : public QGroupBox {
    Q_OBJECT
public:
    explicit IncidentList(QWidget* parent = nullptr);
    // Shows `history` (oldest first, as kept).
    void showIncidents(const QJsonArray& history);
    QListWidget& list() { return *m_list; }

private:
    QListWidget* m_list;
};

} // namespace tw
