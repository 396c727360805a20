#pragma once

#include "core/net/ServerQuery.h"

#include <QObject>

class QTimer;
class QUdpSocket;

namespace tw {

// How patient the probe is; tests shorten these.
struct HangProbeTimings {
    int graceMs = 60'000;     // after a start: the map loads, nothing is asked
    int intervalMs = 15'000;  // between queries once the grace period is over
    int hungAfterMs = 60'000; // no answer for this long after the grace period: hung
};

// Asks a server on this machine whether it still answers (the info query over UDP to 127.0.0.1
// on its port, from a socket bound to 127.0.0.1), and says when it has stopped answering. A query
// answered with a challenge is sent once more with it; a second challenge is not answered.
class HangProbe final : public QObject {
    Q_OBJECT
public:
    explicit HangProbe(HangProbeTimings timings = {}, QObject* parent = nullptr);
    ~HangProbe() override;

    // A server was (re)started on `port`: the grace period begins, then the queries.
    void watch(quint16 port);
    // Stops asking (the server was stopped, or hang detection switched off).
    void stop();
    bool isWatching() const;

signals:
    // The server answered; `reply` holds what it said about itself.
    void answered(const tw::InfoReply& reply);
    // No answer for the hung time after the grace period. The probe stops; watch() starts again.
    void hung();

private:
    void becomeHung();
    void readReplies();
    void send(const QByteArray& challenge = {});

    HangProbeTimings m_timings;
    QUdpSocket* m_socket = nullptr;
    QTimer* m_grace = nullptr;
    QTimer* m_interval = nullptr;
    QTimer* m_deadline = nullptr; // restarted by each answer, first started when the grace ends
    quint16 m_port = 0;
    bool m_challengeAnswered = false; // the current query was already sent back with a challenge
};

} // namespace tw
