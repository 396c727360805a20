#include "core/process/ExitWatch.h"

namespace tw {

namespace {
constexpr int pollIntervalMs = 20; // only where the system offers no exit handle
}

ExitWatch::ExitWatch(const platform::StartedProcess& process, QObject* parent)
    : QObject(parent)
    , m_process(process) {
    if (process.exitHandle != platform::noHandle)
        m_notifier = watchExitHandle(process.exitHandle, this, [this] { return tellIfEnded(); });
    if (m_notifier)
        return;
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &ExitWatch::tellIfEnded);
    m_poll.start();
}

ExitWatch::~ExitWatch() {
    disarm();
    platform::releaseProcess(m_process);
}

bool ExitWatch::tellIfEnded() {
    if (m_told)
        return true;
    // A handle may also fire for what happened to an earlier owner of its number; only an ended
    // (and now collected) process counts.
    if (!platform::processHasEnded(m_process))
        return false;
    m_told = true;
    m_poll.stop();
    emit ended();
    return true;
}

void ExitWatch::disarm() {
    m_poll.stop();
    if (!m_notifier)
        return;
    // Once it has fired it is switched off and may still be inside its own handler: let it go later.
    if (m_told)
        m_notifier->deleteLater();
    else
        delete m_notifier;
    m_notifier = nullptr;
}

} // namespace tw
