#include "core/process/ExitWatch.h"

#include <QSocketNotifier>

namespace tw {

QObject* watchExitHandle(platform::NativeHandle handle, QObject* parent, std::function<bool()> onSignalled) {
    // A pidfd becomes readable once its process has ended.
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(handle), QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [notifier, onSignalled] {
        if (onSignalled())
            notifier->setEnabled(false); // it stays signalled; once is enough
    });
    return notifier;
}

} // namespace tw
