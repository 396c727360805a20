#pragma once

#include "process/CommandLine.h"

#include <QObject>
#include <QString>

class QTimer;

namespace tw {

class Form1;

// Starts, stops and watches the dedicated server from the main window's commands and timers.
class ServerControl final : public QObject {
    Q_OBJECT
public:
    explicit ServerControl(Form1& form);

    // "Start Server" (menu and tray): hands the server to ServerDoc, arms the schedule or the
    // watchdog, or starts it at once.
    void mnuStart_Click();
    // "Stop Server" (menu, tray and schedule): both timers off, every hlds.exe ended.
    void mnuStop_Click();
    // Starts hlds.exe in the Half-Life folder, waits for its window, records it and minimises the
    // main window.
    void LaunchServer();
    // The keep-up watchdog; its tick is Timer3_Timer.
    QTimer& Timer3();
    void Timer3_Timer();
    // Ends the server processes and nothing else.
    void Command2_Click();
    // Shows the uptime in a message box.
    void Command3_Click();
    // How long the server has been up, as shown in lblUptime.
    QString uptimeText() const;

private:
    ServerLaunchValues launchValues() const;
    void showRunState(const QString& caption);
    void askForStartingMap();
    void startServerDoc();
    void startAndRecordServer();
    // Starts `call` (through Wine where needed); the new process id, or 0 after telling the
    // operator why nothing was started.
    std::int64_t startCall(const ProgramCall& call);

    Form1& m_form;
    QTimer* m_timer3 = nullptr;
    int m_launchesUnderway = 0; // LaunchServer calls not yet returned (waiting or reporting)
};

} // namespace tw
