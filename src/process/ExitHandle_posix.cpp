#include "process/ExitWatch.h"

#include <QSocketNotifier>

namespace tw {

QObject* watchExitHandle(platform::NativeHandle handle, QObject* parent, std::function<void()> onSignalled) {
    // A pidfd becomes readable once its process has ended.
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(handle), QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [notifier, onSignalled] {
        notifier->setEnabled(false); // it stays readable; once is enough
        onSignalled();
    });
    return notifier;
}

} // namespace tw
