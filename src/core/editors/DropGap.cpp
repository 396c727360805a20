#include "core/editors/DropGap.h"

#include <algorithm>
#include <cmath>

namespace tw {

int dropGap(double y, double rowHeight) {
    const double rows = std::max(0.0, y / rowHeight);
    const double below = std::floor(rows);
    const double fraction = rows - below;
    const bool up = fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0);
    return static_cast<int>(up ? below + 1 : below);
}

int rowAfterMove(int from, int gap, int count) {
    // the copy goes in at the gap, then the entry leaves its old place above or below it
    return gap > from ? std::min(gap, count) - 1 : gap;
}

} // namespace tw
