#pragma once

#include <QString>

namespace tw {

// The notification area keeps 64 characters for a tip, the end mark included.
inline constexpr int maxTrayTipLength = 63;

// The part of `tip` the notification area shows: the whole tip when it fits, otherwise its first
// characters, never ending in half of a character pair.
QString fitTrayTip(const QString& tip);

} // namespace tw
