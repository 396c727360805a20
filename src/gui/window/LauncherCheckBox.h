#pragma once

#include <QCheckBox>

namespace tw {

// A check box with three values (unchecked, checked, grey) where only the launcher sets grey:
// a click or the space bar toggles between checked and unchecked, and a grey box becomes checked.
class LauncherCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

} // namespace tw
