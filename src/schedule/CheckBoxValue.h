#pragma once

#include <Qt>

namespace tw::schedule {

// A check box's value as the launcher counts it: 0 unchecked, 1 ticked, 2 grey. Qt numbers the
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

} // namespace tw::schedule
