#pragma once

#include "core/alerts/AlertRateLimit.h"
#include "core/alerts/IncidentGate.h"
#include "core/alerts/IncidentLog.h"
#include "core/alerts/WebhookSender.h"
#include "core/process/OutputLines.h"
#include "core/settings/ServerSettings.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

namespace tw {

class Supervisor;
class ServerOutputCapture;
struct ServerEnd;

struct AlertTimings {
    std::chrono::milliseconds heldUp{60000};      // a run that lasts this long after an incident is back up
    int rateLimit = 10;                           // messages ...
    std::chrono::milliseconds rateWindow{600000}; // ... in this long, then one summary
    WebhookTimings webhook;
};

// What the supervisor saw of a server's life, told as incidents: kept in the history of the
// server's log folder, and sent to the operator's webhook, one message per incident (IncidentGate),
// at most rateLimit in rateWindow (AlertRateLimit), never holding up supervision.
class IncidentReporter final : public QObject {
    Q_OBJECT
public:
    struct Setup {
        std::function<AlertSettings()> settings; // read at each alert
        std::function<QString()> serverName;     // "host:27015"
        std::function<QDateTime()> now;
        std::function<QString()> historyFolder; // the server's log folder
        AlertTimings timings;
    };
    IncidentReporter(Supervisor& supervisor, ServerOutputCapture& output, Setup setup,
                     QObject* parent = nullptr);

    // The incidents kept for the server, oldest first.
    QJsonArray history() const { return IncidentLog(m_setup.historyFolder()).entries(m_setup.now()); }
    // An event told by another part (a planned restart, an update): kept and sent.
    void report(const Alert& alert);
    // "Send test alert": one try with `settings` (as set, or as being edited); `done` gets the
    // answer's status or the reason.
    void sendTest(const AlertSettings& settings, std::function<void(bool ok, QString result)> done);

    // The last output lines of the current or last run, at most lastLinesKept.
    static constexpr std::size_t lastLinesKept = 20;
    QStringList lastLines() const;

signals:
    // A line for the console (an alert that could not be sent).
    void note(const QString& text);
    // An incident was added to the history.
    void recorded();

private:
    void serverEnded(const ServerEnd& end);
    void keep(const Alert& alert);
    void dispatch(const Alert& alert);
    void sendSummaryWhenDue();
    void takeOutput(const QByteArray& bytes);

    Setup m_setup;
    IncidentGate m_gate;
    AlertRateLimit m_rate;
    WebhookSender m_sender;
    QTimer m_heldUp;  // single shot: a run after an incident has held
    QTimer m_summary; // single shot: the held-back alerts are summed up
    OutputLines m_output;
    std::deque<QByteArray> m_lastLines;
    QString m_runLog;
};

} // namespace tw
