#pragma once

#include "core/control/ControlCall.h"
#include "core/control/ControlClient.h"

#include <QLocalSocket>
#include <QObject>
#include <QTimer>
#include <functional>

namespace tw {

// A request to the supervisor of a Half-Life folder that never blocks: the same line, answer,
// failures and time limits as sendControlRequest, driven by the socket's signals in the event loop
// of the thread it lives in. The outcome is delivered once, always after start() has returned.
class ControlRequest final : public QObject {
    Q_OBJECT
public:
    ControlRequest(const QString& halfLifeFolder, const QJsonObject& request,
                   std::chrono::milliseconds timeout = controlAnswerTime, QObject* parent = nullptr);
    ~ControlRequest() override;

    // Sends `request` and calls `done` once with its outcome, unless `context` is destroyed first
    // (then never). The request belongs to `context` and deletes itself once it has delivered.
    static ControlRequest* send(const QString& halfLifeFolder, const QJsonObject& request,
                                std::chrono::milliseconds timeout, QObject* context,
                                std::function<void(const ControlExchange&)> done);

    // Connects and sends; the outcome comes by finished.
    void start();
    // Nothing is delivered from now on, and the request is deleted later.
    void cancel();

signals:
    void finished(const tw::ControlExchange& exchange);

private:
    void look();
    void finish(const ControlExchange& exchange);

    ControlCall m_call;
    std::chrono::milliseconds m_timeout;
    QLocalSocket m_socket;
    QTimer m_deadline;
    bool m_connected = false;
    bool m_over = false;      // the outcome is known
    bool m_cancelled = false; // and not delivered
};

} // namespace tw
