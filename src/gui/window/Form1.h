#pragma once

#include "core/files/ErrorControl.h"
#include "core/files/ServerFinder.h"
#include "core/net/HangProbe.h"
#include "core/process/Supervisor.h"
#include "core/session/LauncherSession.h"
#include "core/supervision/Supervision.h"
#include "gui/common/WindowMessages.h"
#include "platform/Platform.h"

#include <QDateTime>
#include <QMainWindow>
#include <QMessageBox>
#include <QUrl>
#include <functional>
#include <memory>

namespace Ui {
class Form1;
}

namespace tw {

class UserPrompts;
class frmAbout;
class ServerCfgFields;
class MapCycleEditor;
class MotdEditor;
class ServerControl;
class Scheduler;
class TrayWiring;
class VersionCheck;
class ServerConsole;
class ServerInstaller;
class PlayersWindow;
class AlertsDialog;
class ServerOutputCapture;
class Settings;
class SettingsView;
struct Form1Parts;

// What the main window needs from the world around it. main() fills it from the real world;
// tests replace single pieces (a folder, the dialogs, the clock, a timer interval).
struct Environment {
    QString launcherFolder;         // where Mods.txt, hlds.cfg and twversion.txt are found
    ServerSearch serverSearch;      // where a server is looked for while no Half-Life folder is set
    UserPrompts* prompts = nullptr; // null: the real dialogs
    std::function<QDateTime()> now; // null: the local clock
    SupervisorTimings timings;      // ticks, launch wait, stop grace and crash-loop brake
    QUrl versionUrl;                // empty: the published version file
    QString serverLogFolder;        // empty: "server-logs" in the per-user data folder
    HangProbeTimings hangTimings;   // "Restart If Hung": grace, query interval, hung time
    ProgramStarter startProgram;    // null: platform::startProgram (ServerDoc, the browser)
    ProcessStarter startProcess;    // null: platform::startProcess (the server)
};

// The launcher's one main window: a view of the settings and of the server's supervision (see
// Form1.ui, where each control carries its documented name). Each part of the window is built with its own
// widgets and what else it needs, never with the window itself; the window connects the parts in one place.
// Tests reach the parts through the one test seam, Form1Parts.h.
class Form1 final : public QMainWindow {
    Q_OBJECT

public:
    explicit Form1(Environment environment, QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up load: runs once before the window is first shown.
    void Form_Load();
    // Whether the window is hidden in the notification area (it is still open there).
    bool windowInTray() const;

    void cmdFindHL_Click();
    // "Use it": opens the server folder found at start-up, as Find opens a chosen one.
    void cmdUseServer_Click();
    void cmdFindSD_Click();
    void txtPath_Change();
    void cmbMod_Change();
    void mnuAbout_Click();
    void cmdAbout_Click();
    // Exit and Quit: remove the tray icon and end the launcher at once.
    void endLauncher();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend Form1Parts partsOf(Form1& window);

    QDateTime now() const;
    // A launcher file ("Mods.txt", "hlds.cfg", ...) in the folder the launcher runs in.
    QString launcherFile(const QString& name) const;
    // Reads the launcher settings file and everything that hangs on the Half-Life folder.
    Outcome LoadSettings();
    // Shows the error report box for `failure` with its context line.
    void ReportError(const Failure& failure);
    // A plain message box titled "Tarnwick" (or `title`) with an OK button.
    void showMessage(const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon,
                     const QString& title = QStringLiteral("Tarnwick"));
    // The folder chooser; an empty string when cancelled.
    QString BrowseForFolder(const QString& prompt = QStringLiteral("Select a Folder"));

    void connectShellControls();
    void setUpServerOutput();
    void setUpSupervision();
    void setUpSettingsView();
    void connectSupervision();
    // The caption and the tray tip tell the server's state.
    void showRunState(const QString& text);
    void setUpStatusBar();
    void setUpEditors();
    void setUpTrayAndVersionCheck();
    void setUpServerInstall();
    void setUpAlertsAndPlannedRestart();
    // Empties the editors' lists: lstMapCycle, lstMotd and cmbMap.
    void ClearEditorLists();
    void fillModList(const QStringList& mods);
    void loadEditorFiles();
    void refuseFolder(const QString& folder);
    Outcome saveLauncherSettings(const QString& halfLifePath);
    // Find's steps after the editor lists are cleared: `choose` gives the folder, empty when none.
    void openHalfLifeFolder(const std::function<QString()>& choose);
    // With no Half-Life folder set, offers the first server folder found in the usual places.
    void offerFoundServer();

    Environment m_env;
    const std::unique_ptr<Ui::Form1> m_ui; // the form is the window's own: parts get their widgets
    std::unique_ptr<UserPrompts> m_ownPrompts;
    std::unique_ptr<WindowMessages> m_messages;
    LauncherSession* m_session = nullptr;
    std::unique_ptr<frmAbout> m_about; // made on its first showing
    bool m_placed = false;
    QString m_foundServer; // the folder "Use it" opens

    ServerCfgFields* m_serverCfg = nullptr;
    MapCycleEditor* m_mapCycle = nullptr;
    MotdEditor* m_motd = nullptr;
    Settings* m_settings = nullptr;
    SettingsView* m_settingsView = nullptr;
    Supervision* m_supervision = nullptr;
    ServerControl* m_server = nullptr;
    Scheduler* m_scheduler = nullptr;
    TrayWiring* m_tray = nullptr;
    VersionCheck* m_versionCheck = nullptr;
    ServerConsole* m_console = nullptr;
    ServerInstaller* m_installer = nullptr;
    PlayersWindow* m_players = nullptr;
    AlertsDialog* m_alerts = nullptr;
};

} // namespace tw
