#pragma once

#include "core/files/LauncherOptions.h"

#include <QObject>
#include <functional>

class QCheckBox;

namespace tw {

// "Restart If Hung": the box shows the saved choice at start-up and every change is saved at once.
class RestartIfHungOption final : public QObject {
    Q_OBJECT
public:
    // `report` tells the operator when the choice could not be saved.
    RestartIfHungOption(QCheckBox& box, LauncherOptions options, std::function<void(const QString&)> report);

    bool isOn() const;

private:
    QCheckBox& m_box;
    LauncherOptions m_options;
};

} // namespace tw
