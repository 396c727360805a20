/*
 * Drives installing and updating the game server with SteamCMD from the window's menu and button.
 * Each command opens a SteamCmdDialog that deletes itself on close. When the dialog is accepted,
 * the chosen SteamCMD path is stored in the settings, a progress dialog is opened whose cancel
 * reaches the running job, and one of three jobs starts: ServerUpdate for a new install,
 * SupervisedUpdate when this program supervises the folder, or RemoteUpdate when another program
 * holds it. All three report to showProgress and end in finished, which closes the progress dialog
 * and shows the result. busy() refuses a new command while any job runs.
 */
#include "gui/steamcmd/ServerInstaller.h"

#include "core/settings/Settings.h"
#include "core/steamcmd/ServerUpdate.h"
#include "core/steamcmd/SteamCmdLocation.h"
#include "core/supervision/RemoteUpdate.h"
#include "core/supervision/SupervisedUpdate.h"
#include "core/supervision/Supervision.h"
#include "gui/common/WindowMessages.h"
#include "gui/steamcmd/SteamCmdDialog.h"
#include "gui/steamcmd/SteamCmdProgressDialog.h"

#include <QAction>
#include <QOperatingSystemVersion>
#include <QPushButton>

namespace tw {

namespace {
// Used only to choose the text on where to get SteamCMD.
bool onWindows() {
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}
} // namespace

ServerInstaller::ServerInstaller(ServerInstallWidgets widgets, Supervision& supervision, Settings& settings,
                                 const WindowMessages& messages, std::function<QString()> chooseFile,
                                 QObject* parent)
    : QObject(parent)
    , m_widgets(widgets)
    , m_supervision(supervision)
    , m_settings(settings)
    , m_messages(messages)
    , m_chooseFile(std::move(chooseFile))
    , m_update(new SupervisedUpdate(supervision, settings, this))
    , m_install(new ServerUpdate(this)) {
    connect(m_widgets.mnuInstallServer, &QAction::triggered, this, &ServerInstaller::installServer);
    connect(m_widgets.cmdInstallServer, &QPushButton::clicked, this, &ServerInstaller::installServer);
    connect(m_widgets.mnuUpdateServer, &QAction::triggered, this, &ServerInstaller::updateServer);
    connect(m_update, &SupervisedUpdate::progress, this, &ServerInstaller::showProgress);
    connect(m_install, &ServerUpdate::progress, this, &ServerInstaller::showProgress);
    connect(m_update, &SupervisedUpdate::finished, this,
            [this](const ServerUpdateResult& result) { finished(result, {}); });
    connect(m_install, &ServerUpdate::finished, this,
            [this](const ServerUpdateResult& result) { finished(result, m_installFolder); });
}

ServerInstaller::~ServerInstaller() = default;

QString ServerInstaller::steamCmdNow() const {
    // A SteamCMD found in the places derived from the stored path wins; otherwise the stored path
    // is offered as it is, which may be empty.
    const QString found = findSteamCmd(steamCmdPlacesHere(m_settings.value().steamCmdPath));
    return found.isEmpty() ? m_settings.value().steamCmdPath : found;
}

void ServerInstaller::keepSteamCmd(const QString& path) {
    // An unchanged path makes no settings update and so no save.
    if (path == m_settings.value().steamCmdPath)
        return;
    ServerSettings value = m_settings.value();
    value.steamCmdPath = path;
    if (const Outcome failure = m_settings.update(value))
        m_messages.reportError(*failure);
}

void ServerInstaller::installServer() {
    // While a job runs, the command returns without any dialog or message.
    if (busy())
        return;
    auto* dialog = new SteamCmdDialog(SteamCmdDialog::Kind::Install, steamCmdNow(),
                                      whereToGetSteamCmdText(onWindows()), m_widgets.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SteamCmdDialog::folderBrowseRequested, dialog, [this, dialog] {
        // An empty result (the chooser cancelled) leaves the dialog's folder as it was.
        if (const QString folder = m_messages.chooseFolder(QStringLiteral("Select an empty folder"));
            !folder.isEmpty())
            dialog->setFolder(folder);
    });
    connect(dialog, &SteamCmdDialog::steamCmdBrowseRequested, dialog, [this, dialog] {
        if (const QString file = m_chooseFile(); !file.isEmpty())
            dialog->setSteamCmd(file);
    });
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        keepSteamCmd(dialog->steamCmd());
        ServerUpdateRequest request;
        request.kind = ServerUpdateRequest::Kind::Install;
        request.steamCmd = dialog->steamCmd();
        request.folder = dialog->folder();
        m_installFolder = request.folder;
        // The progress dialog is opened before the job starts, so that progress has a dialog to go
        // to.
        showProgressDialog(QStringLiteral("Installing the server"), [this] { m_install->cancel(); });
        m_install->start(request);
    });
    dialog->open();
}

void ServerInstaller::updateServer() {
    if (busy())
        return;
    // while another program supervises the folder, that program updates it
    const bool here = m_supervision.supervises();
    // With no supervision here and no holder, there is no folder to update.
    if (!here && m_supervision.holder().isEmpty()) {
        m_messages.showMessage(QStringLiteral("No Half-Life folder is set."), QMessageBox::Information);
        return;
    }
    auto* dialog = new SteamCmdDialog(SteamCmdDialog::Kind::Update, steamCmdNow(),
                                      whereToGetSteamCmdText(onWindows()), m_widgets.window, here);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SteamCmdDialog::steamCmdBrowseRequested, dialog, [this, dialog] {
        if (const QString file = m_chooseFile(); !file.isEmpty())
            dialog->setSteamCmd(file);
    });
    connect(dialog, &QDialog::accepted, this, [this, dialog, here] {
        QString why;
        if (here) {
            keepSteamCmd(dialog->steamCmd());
            showProgressDialog(QStringLiteral("Updating the server"), [this] { m_update->cancel(); });
            // A non-empty result is the reason the update did not start.
            why = m_update->start(dialog->validate());
        } else {
            // Each remote update gets its own RemoteUpdate on the stored Half-Life path; it is
            // deleted when it finishes or fails to start.
            m_remote = new RemoteUpdate(m_settings.value().halfLifePath, this);
            connect(m_remote, &RemoteUpdate::progress, this, &ServerInstaller::showProgress);
            connect(m_remote, &RemoteUpdate::finished, this, [this](const ServerUpdateResult& result) {
                m_remote->deleteLater();
                finished(result, {});
            });
            showProgressDialog(QStringLiteral("Updating the server"), [this] { m_remote->cancel(); });
            why = m_remote->start(dialog->validate());
            if (!why.isEmpty())
                m_remote->deleteLater();
        }
        // If the job did not start, its progress dialog is removed and the reason shown as a
        // warning.
        if (!why.isEmpty()) {
            m_progress->deleteLater();
            m_messages.showMessage(why, QMessageBox::Warning);
        }
    });
    dialog->open();
}

bool ServerInstaller::busy() const {
    // m_remote is tested first because none exists until the first update of a folder held
    // elsewhere.
    return m_install->running() || m_update->running() || (m_remote && m_remote->running());
}

void ServerInstaller::showProgress(const SteamCmdProgress& progress) {
    // Progress that arrives with no progress dialog open is dropped.
    if (m_progress)
        m_progress->showProgress(progress);
}

void ServerInstaller::showProgressDialog(const QString& title, const std::function<void()>& cancel) {
    // Each call makes a new dialog and replaces m_progress.
    m_progress = new SteamCmdProgressDialog(title, m_widgets.window);
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_progress, &SteamCmdProgressDialog::cancelRequested, this, cancel);
    m_progress->open();
}

void ServerInstaller::finished(const ServerUpdateResult& result, const QString& installedFolder) {
    // Hidden at once and deleted later, so no further progress reaches it.
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
    // installed is emitted only for a successful install, since only the install path passes a
    // folder.
    if (result.ok && !installedFolder.isEmpty())
        emit installed(installedFolder);
    m_messages.showMessage(result.message, result.ok ? QMessageBox::Information : QMessageBox::Warning);
}

} // namespace tw
