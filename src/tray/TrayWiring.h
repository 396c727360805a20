#pragma once

#include <QObject>
#include <QString>

namespace tw {

class Form1;

// Ties the main window to its notification-area icon: minimise to tray, tray menu, tooltips.
class TrayWiring final : public QObject {
    Q_OBJECT
public:
    explicit TrayWiring(Form1& form);

    // Creates the icon object with the launcher's icon; it enters the tray only on minimise.
    void createTrayIcon();
    // Takes the icon out of the notification area if it is there.
    void RemoveFromSysTray();
    // The main window's state changed (minimised, restored).
    void Form_Resize();
    // The icon's tooltip ("Tarnwick: Running", "Tarnwick: Idle").
    void ChangeToolTip(const QString& tip);

private:
    Form1& m_form;
};

} // namespace tw
