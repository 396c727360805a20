/*
 * Trims tray tips to maxTrayTipLength UTF-16 units without splitting a surrogate pair.
 */
#include "core/tray/TrayTip.h"

namespace tw {

QString fitTrayTip(const QString& tip) {
    if (tip.size() <= maxTrayTipLength)
        return tip;
    qsizetype length = maxTrayTipLength;
    // Keeps 62 units when unit 63 starts a pair.
    if (tip.at(length - 1).isHighSurrogate())
        --length;
    return tip.left(length);
}

} // namespace tw
