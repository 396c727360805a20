#pragma once

#include "core/process/CommandLine.h"
#include "core/process/Supervisor.h"
#include "platform/Platform.h"

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QTimer;
class QWidget;

namespace tw {

// The main window's controls that the start and stop commands read.
struct ServerControlWidgets {
    QWidget* window = nullptr; // brought back when the starting map is missing
    QTabWidget* SSTab1 = nullptr;
    QComboBox* cmbMap = nullptr;
    QLineEdit* txtPort = nullptr;
    QLineEdit* txtPlayers = nullptr;
    QLineEdit* txtHeapSize = nullptr;
    QLineEdit* txtServerDoc = nullptr;
    QCheckBox* chkLan = nullptr;
    QCheckBox* chkServerDoc = nullptr;
    QCheckBox* chkTime = nullptr;
    QCheckBox* ChkAlwaysUp = nullptr;
};

// What the commands need beside their controls.
struct ServerControlNeeds {
    std::function<QString()> halfLifePath;
    std::function<void(const QString& text, QMessageBox::Icon icon)> tell; // a message box "Tarnwick"
    // Starts a program that the launcher does not look after (ServerDoc); null: the platform's.
    std::function<std::optional<std::int64_t>(const std::string&, const std::vector<std::string>&,
                                              const std::string&, platform::WindowShow)>
        startProgram;
};

// The "Start Server" and "Stop Server" commands and the hidden Command2/Command3 buttons: they read
// the form and drive the supervisor, which starts, watches and stops the server.
class ServerControl final : public QObject {
    Q_OBJECT
public:
    ServerControl(ServerControlWidgets widgets, ServerControlNeeds needs, Supervisor& supervisor,
                  QObject* parent = nullptr);

    // "Start Server" (menu and tray): hands the server to ServerDoc, arms the schedule or the
    // watchdog, or starts it at once.
    void mnuStart_Click();
    // "Stop Server" (menu, tray): both ticks off, this folder's servers ended.
    void mnuStop_Click();
    // One start of hlds.exe in the Half-Life folder, unless this folder's server runs.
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

    // What a start runs now: hlds.exe of the Half-Life folder with the form's command line.
    ServerStart serverStart() const;

private:
    ServerLaunchValues launchValues() const;
    void askForStartingMap();
    void startServerDoc();

    ServerControlWidgets m_ui;
    ServerControlNeeds m_needs;
    Supervisor& m_supervisor;
};

} // namespace tw
