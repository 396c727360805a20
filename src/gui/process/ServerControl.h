#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <functional>

class QTabWidget;
class QTimer;
class QWidget;

namespace tw {

class Supervision;

// The main window's controls that the start command needs when the starting map is missing (the
// starting map's box itself is the settings' view's: startingMapWanted asks it for the focus).
struct ServerControlWidgets {
    QWidget* window = nullptr; // brought back when the starting map is missing
    QTabWidget* SSTab1 = nullptr;
};

// The "Start Server" and "Stop Server" commands and the hidden Command2/Command3 buttons: they hand
// the operator's commands to supervision, which reads the settings, and tell what it refused.
class ServerControl final : public QObject {
    Q_OBJECT
public:
    using Tell = std::function<void(const QString& text, QMessageBox::Icon icon)>; // a message box "Tarnwick"

    ServerControl(ServerControlWidgets widgets, Tell tell, Supervision& supervision,
                  QObject* parent = nullptr);

    // "Start Server" (menu and tray): hands the server to ServerDoc, arms the schedule or the
    // watchdog, or starts it at once.
    void mnuStart_Click();
    // "Stop Server" (menu, tray): both ticks off, this folder's servers ended.
    void mnuStop_Click();
    // One start of the server in the Half-Life folder, unless this folder's server runs.
    void LaunchServer();
    // The keep-up watchdog and its tick.
    QTimer& Timer3();
    void Timer3_Timer();
    // Ends this folder's servers and nothing else.
    void Command2_Click();
    // Shows the uptime in a message box.
    void Command3_Click();
    // How long the server has been up, as shown in lblUptime.
    QString uptimeText() const;

signals:
    // A start was refused for want of a starting map: its box is to take the focus.
    void startingMapWanted();

private:
    void askForStartingMap(const QString& text);

    ServerControlWidgets m_ui;
    Tell m_tell;
    Supervision& m_supervision;
};

} // namespace tw
