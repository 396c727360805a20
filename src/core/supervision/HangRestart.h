#pragma once

#include "core/net/HangProbe.h"

#include <QObject>
#include <functional>

namespace tw {

class Supervisor;

// "Restart If Hung": while it is on, each server the supervisor starts is watched by the hang
// probe; a server that stops answering is ended as Stop ends it, and the supervisor's keep-up
// watchdog (when "Always Up" runs) starts it again.
class HangRestart final : public QObject {
    Q_OBJECT
public:
    // `port`: the query port of the server being started (its -port).
    HangRestart(Supervisor& supervisor, HangProbeTimings timings, std::function<quint16()> port,
                QObject* parent = nullptr);

    // Switches hang detection on or off; switched on while a server runs, its grace period begins.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

signals:
    // What the server last said about itself ("de_dust2, 3/10 players"); empty when nothing is known.
    void statusChanged(const QString& text);
    // The server stopped answering and was ended; `note` says so, `caption` is for the caption and tip.
    void serverHung(const QString& note, const QString& caption);

private:
    void watchStartedServer();
    void serverWentQuiet();

    Supervisor& m_supervisor;
    HangProbe m_probe;
    std::function<quint16()> m_port;
    bool m_enabled = false;
    bool m_serverRuns = false;
};

// The query port for the text of the port field: the server's default when it is not a port.
quint16 queryPortFor(const QString& portText);

} // namespace tw
