/*
 * Binds one check box to the stored restart option; as the box's child it is deleted with it, so
 * m_box stays valid.
 */
#include "gui/window/RestartIfHungOption.h"

#include <QCheckBox>

namespace tw {

RestartIfHungOption::RestartIfHungOption(QCheckBox& box, LauncherOptions options,
                                         std::function<void(const QString&)> report)
    : QObject(&box)
    , m_box(box)
    , m_options(std::move(options)) {
    // The box is set before the connection exists, so showing the saved choice does not save it
    // again.
    m_box.setChecked(m_options.restartIfHung());
    connect(&m_box, &QCheckBox::toggled, this, [this, report = std::move(report)](bool on) {
        if (const std::optional<QString> problem = m_options.setRestartIfHung(on); problem && report)
            report(*problem);
    });
}

bool RestartIfHungOption::isOn() const {
    return m_box.isChecked();
}

} // namespace tw
