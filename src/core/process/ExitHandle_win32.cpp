#include "core/process/ExitWatch.h"

#include <QWinEventNotifier>

namespace tw {

QObject* watchExitHandle(platform::NativeHandle handle, QObject* parent, std::function<bool()> onSignalled) {
    // A process handle is signalled once its process has ended.
    auto* notifier = new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(handle), parent);
    QObject::connect(notifier, &QWinEventNotifier::activated, parent, [notifier, onSignalled] {
        if (onSignalled())
            notifier->setEnabled(false); // it stays signalled; once is enough
    });
    return notifier;
}

} // namespace tw
