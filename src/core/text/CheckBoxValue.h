#pragma once

#include <Qt>
#include <algorithm>

namespace tw {

// A check box's value as the launcher counts it: 0 unchecked, 1 checked, 2 grey. Qt numbers the
// partially checked state 1 and the checked state 2, so the two swap at this boundary.
constexpr int checkBoxValue(Qt::CheckState state) {
    switch (state) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

// The check state for a launcher value; values outside 0 to 2 are clamped.
constexpr Qt::CheckState checkStateOf(int value) {
    constexpr Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    return states[std::clamp(value, 0, 2)];
}

} // namespace tw
