#include "core/process/TimeOut.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace tw {

void TimeOut(std::chrono::milliseconds duration) {
    QElapsedTimer clock; // monotonic: a wait across midnight or a clock change ends on time
    clock.start();
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (qint64 left = duration.count(); left > 0; left = duration.count() - clock.elapsed()) {
        wake.start(std::chrono::milliseconds(left));
        loop.exec();
        if (wake.isActive())
            return; // the loop was ended from outside: the application is quitting
    }
}

} // namespace tw
