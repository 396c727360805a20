#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QPushButton;
class QWidget;

namespace tw {

class RemoteUpdate;
class ServerUpdate;
class Settings;
class SteamCmdProgressDialog;
class Supervision;
class SupervisedUpdate;
class WindowMessages;
struct ServerUpdateResult;
struct SteamCmdProgress;

// The main window's controls for installing and updating the server.
struct ServerInstallWidgets {
    QWidget* window = nullptr;               // the dialogs' parent
    QAction* mnuInstallServer = nullptr;     // Server menu: "Install Server…"
    QAction* mnuUpdateServer = nullptr;      // Server menu: "Update Server"
    QPushButton* cmdInstallServer = nullptr; // beside the first-run offer when no server is found
};

// "Install Server…" and "Update Server": asks for the folder, "Validate" and SteamCMD (kept in the
// settings), shows the progress with Cancel, and tells the outcome. The update runs under
// supervision (SupervisedUpdate), or by the program that supervises the folder when that is another
// one (RemoteUpdate); an installed folder is handed on to be opened as Find opens one.
class ServerInstaller final : public QObject {
    Q_OBJECT
public:
    // `chooseFile`: the operator's choice of a program file, empty when cancelled.
    ServerInstaller(ServerInstallWidgets widgets, Supervision& supervision, Settings& settings,
                    const WindowMessages& messages, std::function<QString()> chooseFile,
                    QObject* parent = nullptr);
    ~ServerInstaller() override;

    void installServer();
    void updateServer();
    SupervisedUpdate& update() { return *m_update; }

signals:
    // A complete install in `folder`: the window makes it the Half-Life folder.
    void installed(const QString& folder);

private:
    bool busy() const;
    void showProgress(const SteamCmdProgress& progress);
    QString steamCmdNow() const;
    void keepSteamCmd(const QString& path);
    void showProgressDialog(const QString& title, const std::function<void()>& cancel);
    void finished(const ServerUpdateResult& result, const QString& installedFolder);

    ServerInstallWidgets m_widgets;
    Supervision& m_supervision;
    Settings& m_settings;
    const WindowMessages& m_messages;
    std::function<QString()> m_chooseFile;
    SupervisedUpdate* m_update = nullptr;
    ServerUpdate* m_install = nullptr;
    QPointer<RemoteUpdate> m_remote; // an update run by the program that supervises the folder
    QString m_installFolder;
    QPointer<SteamCmdProgressDialog> m_progress;
};

} // namespace tw
