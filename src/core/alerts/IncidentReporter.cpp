/*
 * Connects the supervisor and the output capture to the incident gate, the history and the
 * webhook. Ends, brakes and runs that hold go through IncidentGate, which decides what opens or
 * closes an incident; each reported alert is written to the incident history and then dispatched
 * through the rate limit. The server's output is kept as its last lines, reset at each run start,
 * for crash alerts. Two single-shot timers drive the rest: m_heldUp measures how long a restarted
 * run must last before "back up", and m_summary waits until held-back alerts may be summed up.
 */
#include "core/alerts/IncidentReporter.h"

#include "core/alerts/AlertPayload.h"
#include "core/process/ServerOutputCapture.h"
#include "core/process/Supervisor.h"

namespace tw {

IncidentReporter::IncidentReporter(Supervisor& supervisor, ServerOutputCapture& output, Setup setup,
                                   QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_rate(m_setup.timings.rateLimit, m_setup.timings.rateWindow)
    , m_sender(m_setup.timings.webhook) {
    // Single-shot: each timer fires once per start and is armed again only by the code that needs
    // it.
    m_heldUp.setSingleShot(true);
    m_summary.setSingleShot(true);
    connect(&m_sender, &WebhookSender::note, this, &IncidentReporter::note);
    connect(&supervisor, &Supervisor::serverEnded, this, &IncidentReporter::serverEnded);
    connect(&supervisor, &Supervisor::restartBraked, this,
            [this](std::chrono::milliseconds wait, int quickExits) {
                if (const auto alert = m_gate.braked(wait, quickExits))
                    report(*alert);
            });
    // The held-up wait runs only inside an incident, and each new start begins it again from zero.
    connect(&supervisor, &Supervisor::processStarted, this, [this] {
        if (m_gate.incidentOpen())
            m_heldUp.start(m_setup.timings.heldUp);
    });
    connect(&m_heldUp, &QTimer::timeout, this, [this] {
        if (const auto alert = m_gate.runHeld())
            report(*alert);
    });
    connect(&m_summary, &QTimer::timeout, this, &IncidentReporter::sendSummaryWhenDue);
    // A new run clears the lines, so a crash alert shows only the output of the run that ended.
    connect(&output, &ServerOutputCapture::runStarted, this, [this](const QString& logPath) {
        m_runLog = logPath;
        m_lastLines.clear();
        m_output = OutputLines();
    });
    connect(&output, &ServerOutputCapture::received, this, &IncidentReporter::takeOutput);
}

void IncidentReporter::takeOutput(const QByteArray& bytes) {
    // The unfinished tail of the bytes stays in m_output; lastLines adds it as the final line.
    const QByteArray lines = m_output.take(bytes, qsizetype(lastLinesKept));
    for (const QByteArray& line : lines.split('\n')) {
        if (line.isEmpty())
            continue;
        m_lastLines.push_back(line);
        // Only the newest lastLinesKept whole lines are kept.
        if (m_lastLines.size() > lastLinesKept)
            m_lastLines.pop_front();
    }
}

QStringList IncidentReporter::lastLines() const {
    QStringList lines;
    for (const QByteArray& line : m_lastLines)
        lines << QString::fromUtf8(line).remove(u'\r');
    // A partial last line is often the most telling one, so it is included, then the front is
    // trimmed back to lastLinesKept lines.
    if (!m_output.rest().isEmpty())
        lines << QString::fromUtf8(m_output.rest()).remove(u'\r');
    while (std::size_t(lines.size()) > lastLinesKept)
        lines.removeFirst();
    return lines;
}

void IncidentReporter::serverEnded(const ServerEnd& end) {
    // Any end cancels a pending "back up", since that run did not hold.
    m_heldUp.stop();
    // An end the operator asked for closes any open incident quietly: no history entry and no
    // message.
    if (end.reason == ServerEndReason::Asked) {
        m_gate.serverStopped();
        return;
    }
    const bool hung = end.reason == ServerEndReason::Hung;
    const std::optional<Alert> opening = m_gate.serverEnded(hung, lastLines(), m_runLog);
    // The supervisor starts the next server right after telling of this end: the history's write
    // and the webhook's request wait until it has, so an incident never slows a restart.
    if (opening) {
        QTimer::singleShot(0, this, [this, alert = *opening] { report(alert); });
        return;
    }
    // a further end within the incident: kept in the history, not sent
    QTimer::singleShot(
        0, this,
        [this, alert = Alert{hung ? AlertKind::Hung : AlertKind::Crashed,
                             hung ? QStringLiteral("hung again") : QStringLiteral("crashed again"),
                             {},
                             m_runLog}] { keep(alert); });
}

void IncidentReporter::report(const Alert& alert) {
    keep(alert);
    dispatch(alert);
}

void IncidentReporter::keep(const Alert& alert) {
    // The log object is built on each call, so the current history folder is always used; recorded
    // is emitted only when the line was written.
    if (IncidentLog(m_setup.historyFolder()).add(alert, m_setup.now()))
        emit recorded();
}

void IncidentReporter::dispatch(const Alert& alert) {
    const AlertSettings settings = m_setup.settings();
    // Checked against the settings of this moment: an alert is still kept in the history when the
    // URL is empty or invalid, or its kind is switched off.
    if (settings.webhookUrl.isEmpty() || webhookUrlProblem(settings.webhookUrl) ||
        settings.off.contains(alertKindName(alert.kind)))
        return;
    if (!m_rate.admit(alert, AlertRateLimit::Clock::now())) {
        // A held alert with no summary timer running checks at once, and either sends the summary
        // or arms the timer for its due time.
        if (!m_summary.isActive())
            sendSummaryWhenDue();
        return;
    }
    m_sender.send(QUrl(settings.webhookUrl),
                  alertBody(alert, m_setup.serverName(), m_setup.now(), settings.plainJson),
                  alertKindName(alert.kind));
}

void IncidentReporter::sendSummaryWhenDue() {
    const auto now = AlertRateLimit::Clock::now();
    // takeSummary has already counted the summary as sent, so an unusable URL at this point drops
    // it.
    if (const auto summary = m_rate.takeSummary(now)) {
        const AlertSettings settings = m_setup.settings();
        if (!settings.webhookUrl.isEmpty() && !webhookUrlProblem(settings.webhookUrl))
            m_sender.send(QUrl(settings.webhookUrl),
                          alertBody(*summary, m_setup.serverName(), m_setup.now(), settings.plainJson),
                          alertKindName(summary->kind));
        return;
    }
    if (const auto due = m_rate.summaryTime())
        m_summary.start(
            std::max(std::chrono::milliseconds(1), std::chrono::ceil<std::chrono::milliseconds>(*due - now)));
}

void IncidentReporter::sendTest(const AlertSettings& settings,
                                std::function<void(bool ok, QString result)> done) {
    // A test bypasses the gate, the history, the rate limit and the switched-off kinds; a missing
    // or invalid URL answers through done at once.
    if (settings.webhookUrl.isEmpty()) {
        done(false, QStringLiteral("No webhook URL is set."));
        return;
    }
    if (const auto problem = webhookUrlProblem(settings.webhookUrl)) {
        done(false, *problem);
        return;
    }
    const Alert test{AlertKind::Test, QStringLiteral("test alert from Tarnwick"), {}, {}};
    m_sender.sendOnce(QUrl(settings.webhookUrl),
                      alertBody(test, m_setup.serverName(), m_setup.now(), settings.plainJson),
                      std::move(done));
}

} // namespace tw
