#pragma once

#include "platform/Platform.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace tw {

// Tells once, through ended(), that a started process has ended: from the system's exit handle
// where there is one, otherwise by asking the platform layer every few milliseconds. It owns the
// process's handles and closes them when it is deleted (the process itself runs on).
class ExitWatch final : public QObject {
    Q_OBJECT
public:
    explicit ExitWatch(const platform::StartedProcess& process, QObject* parent = nullptr);
    ~ExitWatch() override;

    // Stops watching, before the process's handles are closed.
    void disarm();

signals:
    void ended();

private:
    // Tells ended() once the process has really ended; false while it lives.
    bool tellIfEnded();

    QObject* m_notifier = nullptr;
    platform::StartedProcess m_process;
    QTimer m_poll;
    bool m_told = false;
};

// Watches `handle` (a Linux pidfd, a Windows process HANDLE) and calls `onSignalled` when it fires,
// until that returns true. Null when the handle cannot be watched. One implementation per system,
// chosen by the build.
QObject* watchExitHandle(platform::NativeHandle handle, QObject* parent, std::function<bool()> onSignalled);

} // namespace tw
