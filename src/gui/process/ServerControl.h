#pragma once

#include <QObject>

class QString;
class QTabWidget;
class QWidget;

namespace tw {

class Supervision;
class WindowMessages;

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
    ServerControl(ServerControlWidgets widgets, const WindowMessages& messages, Supervision& supervision,
                  QObject* parent = nullptr);

    // "Start Server" (menu and tray): hands the server to ServerDoc, arms the schedule or the
    // watchdog, or starts it at once.
    void mnuStart_Click();
    // "Stop Server" (menu, tray): both ticks off, this folder's servers ended.
    void mnuStop_Click();
    // The keep-up watchdog's tick (Timer3, the supervisor's): a server that is gone is started again.
    void Timer3_Timer();
    // Ends this folder's servers and nothing else.
    void Command2_Click();
    // Shows how long the server has been up (as lblUptime does) in a message box.
    void Command3_Click();

signals:
    // A start was refused for want of a starting map: its box is to take the focus.
    void startingMapWanted();

private:
    void askForStartingMap(const QString& text);

    ServerControlWidgets m_ui;
    const WindowMessages& m_messages;
    Supervision& m_supervision;
};

} // namespace tw
