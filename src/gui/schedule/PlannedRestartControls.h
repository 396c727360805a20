#pragma once

#include "core/files/ErrorControl.h"
#include "core/settings/ServerSettings.h"

#include <QGroupBox>
#include <functional>

class QCheckBox;
class QTimeEdit;

namespace tw {

class Settings;

// The Scheduler tab's "Planned Restart" box: the check box, its "Restart At" time and "Only when the
// server is empty". A view of the settings: each edit is taken into them (and so saved).
class PlannedRestartControls final : public QGroupBox {
    Q_OBJECT
public:
    PlannedRestartControls(Settings& settings, std::function<void(const Failure&)> report,
                           QWidget* parent = nullptr);

    // Puts the settings' planned restart into the controls; nothing is taken back meanwhile.
    void show(const PlannedRestartSettings& planned);

private:
    void take();

    Settings& m_settings;
    std::function<void(const Failure&)> m_report;
    QCheckBox* m_enabled;
    QTimeEdit* m_at;
    QCheckBox* m_onlyWhenEmpty;
    bool m_showing = false;
};

} // namespace tw
