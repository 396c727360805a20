// Offering a server found in the usual places while no Half-Life folder is set.
#include "core/files/ServerFinder.h"
#include "core/session/LauncherSession.h"
#include "gui/window/Form1.h"
#include "ui_Form1.h"

#include <QDir>
#include <QPushButton>

namespace tw {

void Form1::offerFoundServer() {
    if (!m_session->halfLifePath().isEmpty())
        return;
    const QStringList found = findServerFolders(m_env.serverSearch);
    QPushButton& install = *m_ui->fraFoundServer->findChild<QPushButton*>(QStringLiteral("cmdInstallServer"));
    if (found.isEmpty()) { // nothing to use: an install is offered instead
        m_ui->lblFoundServer->setText(
            QStringLiteral("No server was found where servers are usually installed."));
        m_ui->cmdUseServer->hide();
        install.show();
        m_ui->fraFoundServer->show();
        return;
    }
    m_ui->cmdUseServer->show();
    install.hide();
    m_foundServer = found.front();
    const QString offer = QStringLiteral("Found a server in ") + QDir::toNativeSeparators(m_foundServer);
    m_ui->lblFoundServer->setText(offer);
    m_ui->cmdUseServer->setAccessibleDescription(offer);
    m_ui->fraFoundServer->show();
}

void Form1::cmdUseServer_Click() {
    const QString folder = m_foundServer;
    openHalfLifeFolder([folder] { return folder; });
}

} // namespace tw
