// Choosing the Half-Life and ServerDoc folders, and following changes of the path and the mod.
#include "core/files/LauncherFiles.h"
#include "core/session/LauncherSession.h"
#include "core/settings/Settings.h"
#include "core/text/PathHelpers.h"
#include "gui/editors/MapCycleEditor.h"
#include "gui/servercfg/ServerCfgFields.h"
#include "gui/window/Form1.h"
#include "ui_Form1.h"

#include <QDir>

namespace tw {

using ErrorControl::whileOpening;

void Form1::cmdFindHL_Click() {
    openHalfLifeFolder([this] { return BrowseForFolder(); });
}

void Form1::openHalfLifeFolder(const std::function<QString()>& choose) {
    const Outcome failed = [&]() -> Outcome {
        ClearEditorLists();
        const QString chosen = choose();
        if (chosen.isEmpty()) {
            m_session->setHalfLifePath({});
            m_settings->useHalfLifePathUnsaved({});
            showMessage(QStringLiteral("Couldn't find folder."));
            return std::nullopt;
        }
        if (!fitsLauncherSettings(chosen)) {
            refuseFolder(chosen);
            m_session->setHalfLifePath({}); // as if no folder had been chosen
            m_settings->useHalfLifePathUnsaved({});
            return std::nullopt;
        }
        m_session->setHalfLifePath(chosen);
        // edits leave the new folder's server.cfg alone until it has been read
        m_serverCfg->setEditsHeld(true);
        m_ui->txtPath->setText(chosen);
        m_ui->fraFoundServer->hide(); // a folder is set: nothing left to offer
        loadEditorFiles();
        if (Outcome failure = saveLauncherSettings(chosen))
            return failure;
        return m_serverCfg->ReadServerCfg();
    }();
    if (failed)
        ReportError(*failed);
}

Outcome Form1::saveLauncherSettings(const QString& halfLifePath) {
    return m_settings->saveFolders(halfLifePath, m_ui->txtServerDoc->text());
}

void Form1::cmdFindSD_Click() {
    const QString chosen = BrowseForFolder();
    if (!fitsLauncherSettings(chosen)) {
        refuseFolder(chosen); // the ServerDoc folder stays as it was
        return;
    }
    m_ui->txtServerDoc->setText(chosen);
    if (m_ui->txtServerDoc->text().isEmpty())
        showMessage(QStringLiteral("Couldn't find folder."));

    // this operation keeps the context line as it is, so its failure names the file itself
    const QString settingsFile = launcherFile(QString::fromLatin1(launcherSettingsFileName));
    if (Outcome failure = m_settings->saveFolders(m_ui->txtPath->text(), m_ui->txtServerDoc->text()))
        showMessage(saveFailureText(settingsFile, *failure), QMessageBox::Warning);
    m_ui->chkServerDoc->setEnabled(true);
    m_ui->chkServerDoc->setCheckState(Qt::Unchecked);
}

void Form1::refuseFolder(const QString& folder) {
    showMessage(QStringLiteral("The folder %1 cannot be used: its path holds a double quote (\"), which the "
                               "launcher's settings file cannot store. Please rename it or choose another.")
                    .arg(QDir::toNativeSeparators(folder)),
                QMessageBox::Warning);
}

void Form1::txtPath_Change() {
    const QString mapsFolder = modPath(m_ui->txtPath->text(), m_session->modFolder(), QStringLiteral("maps"));
    if (Outcome failure = m_mapCycle->pointMapsListAt(mapsFolder))
        ReportError(*failure);
}

void Form1::cmbMod_Change() {
    m_session->setModFolder(m_ui->cmbMod->currentText());
}

} // namespace tw
