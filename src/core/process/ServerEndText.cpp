/*
 * Turns a ServerEnd into one sentence: why the server ended, how long it ran and, for ends not
 * asked for, how many quick exits came in a row.
 */
#include "core/process/ServerEndText.h"

namespace tw {

namespace {

// "12 s", "4 min 5 s", "3 h 2 min"
QString durationText(std::chrono::milliseconds ran) {
    // Whole seconds only, so 999 ms gives "0 s".
    const long long seconds = ran.count() / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    // Past an hour seconds are dropped: 10920 s gives 3 h and 10920 / 60 % 60 = 2 min.
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds / 60 % 60);
}

} // namespace

QString serverEndText(const ServerEnd& end) {
    QString what;
    switch (end.reason) {
    case ServerEndReason::Asked:
        what = QStringLiteral("The server ended as asked");
        break;
    case ServerEndReason::Crashed:
        what = QStringLiteral("The server ended by itself");
        break;
    case ServerEndReason::Hung:
        what = QStringLiteral("The server was ended for not answering");
        break;
    }
    what += QStringLiteral(" after ") + durationText(end.ran);
    // An end that was asked for never mentions quick exits.
    if (end.reason != ServerEndReason::Asked && end.quickExits > 0)
        what += end.quickExits == 1 ? QStringLiteral(" (1 quick exit)")
                                    : QStringLiteral(" (%1 quick exits in a row)").arg(end.quickExits);
    return what + u'.';
}

} // namespace tw
