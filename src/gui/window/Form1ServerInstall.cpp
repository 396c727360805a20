// "Install Server…" and "Update Server": their two Server menu entries, the "Install Server…" button
// of the first-run offer, and the part that runs them.
#include "core/session/LauncherSession.h"
#include "gui/steamcmd/ServerInstaller.h"
#include "gui/window/Form1.h"
#include "ui_Form1.h"

#include <QFileDialog>

namespace tw {

void Form1::setUpServerInstall() {
    Ui::Form1& ui = *m_ui;
    auto* install = new QAction(QStringLiteral("Install Server…"), this);
    install->setObjectName(QStringLiteral("mnuInstallServer"));
    auto* update = new QAction(QStringLiteral("Update Server"), this);
    update->setObjectName(QStringLiteral("mnuUpdateServer"));
    // after the launcher's own entries, so that theirs keep their places (and keyboard paths)
    ui.mnuServer->addActions({install, update});

    auto* button = new QPushButton(QStringLiteral("Install Server…"), ui.fraFoundServer);
    button->setObjectName(QStringLiteral("cmdInstallServer"));
    button->setToolTip(QStringLiteral("Install the server with SteamCMD into an empty folder"));
    button->hide();
    ui.rowFoundServer->insertWidget(ui.rowFoundServer->indexOf(ui.cmdUseServer) + 1, button);

    m_installer = new ServerInstaller(
        {this, install, update, button}, *m_supervision, *m_settings, *m_messages,
        [this] { return QFileDialog::getOpenFileName(this, QStringLiteral("Choose SteamCMD")); }, this);
    connect(m_installer, &ServerInstaller::installed, this,
            [this](const QString& folder) { openHalfLifeFolder([folder] { return folder; }); });
}

} // namespace tw
