/*
 * Ties the hang probe to the supervisor's starts and ends. A started server is watched while
 * detection is on, an ended one stops the probe, and a server the probe finds hung is ended
 * through the supervisor.
 */
#include "core/supervision/HangRestart.h"

#include "core/process/Supervisor.h"

namespace tw {

namespace {
constexpr quint16 defaultServerPort = 27015;
} // namespace

quint16 queryPortFor(const QString& portText) {
    bool ok = false;
    const uint port = portText.trimmed().toUInt(&ok);
    // " 27016 " gives 27016, while "abc", "0" and "70000" give 27015.
    return ok && port > 0 && port <= 65535 ? quint16(port) : defaultServerPort;
}

HangRestart::HangRestart(Supervisor& supervisor, HangProbeTimings timings, std::function<quint16()> port,
                         QObject* parent)
    : QObject(parent)
    , m_supervisor(supervisor)
    , m_probe(timings)
    , m_port(std::move(port)) {
    connect(&m_supervisor, &Supervisor::processStarted, this, [this] {
        m_serverRuns = true;
        emit statusChanged({});
        watchStartedServer();
    });
    connect(&m_supervisor, &Supervisor::processEnded, this, [this] {
        m_serverRuns = false;
        m_probe.stop();
        emit statusChanged({});
    });
    connect(&m_probe, &HangProbe::answered, this,
            [this](const InfoReply& reply) { emit statusChanged(serverStatusText(reply)); });
    connect(&m_probe, &HangProbe::hung, this, &HangRestart::serverWentQuiet);
}

void HangRestart::setEnabled(bool on) {
    m_enabled = on;
    if (on)
        watchStartedServer();
    else
        m_probe.stop();
}

// Both switches must be on, so setEnabled while no server runs waits for the next processStarted.
// The port is read from the hook at each watch, so a changed port field counts from the next
// server.
void HangRestart::watchStartedServer() {
    if (m_enabled && m_serverRuns)
        m_probe.watch(m_port());
}

void HangRestart::serverWentQuiet() {
    // The note and caption depend on whether the keep-up watchdog runs. This is read before the
    // server is ended.
    const bool restarts = m_supervisor.keepsUp();
    m_supervisor.endHungServers();
    emit statusChanged({});
    emit serverHung(restarts ? QStringLiteral("The server stopped answering queries; it was ended and is "
                                              "started again.")
                             : QStringLiteral("The server stopped answering queries; it was ended."),
                    restarts ? QStringLiteral("Tarnwick: Server hung, restarting")
                             : QStringLiteral("Tarnwick: Server hung, ended"));
}

} // namespace tw
