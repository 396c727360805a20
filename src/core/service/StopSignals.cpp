#include "core/service/StopSignals.h"

#include "platform/Signals.h"

namespace tw {

StopSignals::StopSignals(QObject* parent)
    : QObject(parent) {
    // The callback runs on a thread of the platform layer: the news is queued to this object's
    // thread, where the signals are emitted. Queued calls still waiting when this object is
    // destroyed are dropped with it.
    m_watch = platform::SignalWatch::start([this](platform::SignalRequest request, int signal) {
        if (request == platform::SignalRequest::Reload)
            QMetaObject::invokeMethod(
                this, [this] { emit reloadRequested(); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(
                this, [this, signal] { emit terminateRequested(signal); }, Qt::QueuedConnection);
    });
}

// The watch ends first: after that no callback comes that could reach this object.
StopSignals::~StopSignals() {
    m_watch.reset();
}

QString StopSignals::signalName(int signal) {
    return QString::fromStdString(platform::signalName(signal));
}

} // namespace tw
