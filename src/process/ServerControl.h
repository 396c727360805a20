#pragma once

#include <QObject>
#include <QString>

class QTimer;

namespace tw {

class Form1;

// Starts, stops and watches the dedicated server.
class ServerControl final : public QObject {
    Q_OBJECT
public:
    explicit ServerControl(Form1& form);

    // "Start Server" (menu and tray).
    void mnuStart_Click();
    // "Stop Server" (menu and tray).
    void mnuStop_Click();
    // Starts hlds.exe, waits for its window, records it and minimises the main window.
    void LaunchServer();
    // The keep-up watchdog.
    QTimer& Timer3();
    // How long the server has been up, as shown in lblUptime.
    QString uptimeText() const;

private:
    Form1& m_form;
    QTimer* m_timer3 = nullptr;
};

} // namespace tw
