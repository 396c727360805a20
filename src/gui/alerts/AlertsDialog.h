#pragma once

#include "core/settings/ServerSettings.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tw {

class IncidentReporter;
class Settings;
class WindowMessages;

// The "Alerts" window (Server menu): the webhook's address and body format, the events sent, and
// "Send test alert". OK takes them into the settings; an address that is not http or https is
// refused with the reason. The address is a secret: it is shown only while it is being edited.
class AlertsDialog final : public QDialog {
    Q_OBJECT
public:
    AlertsDialog(Settings& settings, IncidentReporter& incidents, const WindowMessages& messages,
                 QWidget* parent = nullptr);

    // Fills the window from the settings and shows it.
    void showWindow();
    void accept() override;

private:
    AlertSettings edited() const;

    Settings& m_settings;
    IncidentReporter& m_incidents;
    const WindowMessages& m_messages;
    QLineEdit* m_url;
    QComboBox* m_format;
    QList<QCheckBox*> m_events; // in switchableAlertKinds() order
    QLabel* m_testResult;
};

} // namespace tw
