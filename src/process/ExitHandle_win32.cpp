#include "process/ExitWatch.h"

#include <QWinEventNotifier>

namespace tw {

QObject* watchExitHandle(platform::NativeHandle handle, QObject* parent, std::function<void()> onSignalled) {
    // A process handle is signalled once its process has ended.
    auto* notifier = new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(handle), parent);
    QObject::connect(notifier, &QWinEventNotifier::activated, parent, [notifier, onSignalled] {
        notifier->setEnabled(false);
        onSignalled();
    });
    return notifier;
}

} // namespace tw
