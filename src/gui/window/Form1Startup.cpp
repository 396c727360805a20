// Start-up load of the main window and the launcher settings file.
#include "core/files/LauncherFiles.h"
#include "core/session/LauncherSession.h"
#include "core/settings/Settings.h"
#include "gui/common/ComboItems.h"
#include "gui/editors/MapCycleEditor.h"
#include "gui/editors/MotdEditor.h"
#include "gui/servercfg/ServerCfgFields.h"
#include "gui/tray/TrayWiring.h"
#include "gui/window/Form1.h"
#include "gui/window/SettingsView.h"
#include "ui_Form1.h"

namespace tw {

using ErrorControl::whileOpening;

void Form1::Form_Load() {
    m_tray->createTrayIcon();
    m_session->setModFolder(QStringLiteral("cstrike"));
    m_mapCycle->measureRowHeight();

    // The form shows what was saved; edits are taken into the settings once the load is over.
    m_settingsView->hold();
    // what was saved is shown, not written to a server.cfg: the one of the Half-Life folder is read below
    m_serverCfg->setEditsHeld(true);
    m_settingsView->show(m_settings->value());
    m_serverCfg->setEditsHeld(false);
    // From here on the first failing step ends the load and is reported.
    const Outcome failed = [this]() -> Outcome {
        const QString modsList = launcherFile(QString::fromLatin1(modsListFileName));
        auto mods = readModsList(modsList);
        if (auto* failure = std::get_if<Failure>(&mods))
            return whileOpening(modsList, *failure);
        fillModList(std::get<QStringList>(mods));

        m_serverCfg->FillComboLists();
        m_settingsView->fillTimeLists();
        if (Outcome settings = LoadSettings())
            return settings;

        const bool haveServerDoc = !m_ui->txtServerDoc->text().isEmpty();
        if (!haveServerDoc)
            m_ui->chkServerDoc->setCheckState(Qt::Unchecked);
        m_ui->chkServerDoc->setEnabled(haveServerDoc);
        return std::nullopt;
    }();
    // the map cycle's load empties the starting map; the settings still hold the one saved
    m_settingsView->showMap(m_settings->value().map);
    m_settingsView->release();
    if (failed)
        ReportError(*failed);
    offerFoundServer();
}

void Form1::fillModList(const QStringList& mods) {
    addItemsKeepingText(*m_ui->cmbMod, mods, ComboSelection::Cleared);
}

Outcome Form1::LoadSettings() {
    ClearEditorLists();

    const QString settingsFile = launcherFile(QString::fromLatin1(launcherSettingsFileName));
    auto read = readLauncherSettings(settingsFile);
    if (auto* failure = std::get_if<Failure>(&read))
        return whileOpening(settingsFile, *failure);
    const LauncherSettings& saved = std::get<LauncherSettings>(read);

    m_ui->txtPath->setText(saved.halfLifePath);
    m_ui->txtServerDoc->setText(saved.serverDocPath);
    m_session->setHalfLifePath(m_ui->txtPath->text());
    if (m_session->halfLifePath().isEmpty())
        return std::nullopt;
    // edits leave this folder's server.cfg alone until it has been read
    m_serverCfg->setEditsHeld(true);

    if (Outcome failure = m_mapCycle->pointMapsListAt(m_session->modFile(QStringLiteral("maps"))))
        return failure;

    m_ui->cmbMod->setEditText(m_ui->cmbMod->count() > 0 ? m_ui->cmbMod->itemText(0) : QString());
    m_ui->cmbMod->setEnabled(false); // the mod is fixed for the rest of the run

    loadEditorFiles();
    return m_serverCfg->ReadServerCfg();
}

// mapcycle.txt and motd.txt of the Half-Life folder into their editors. A failure of either is
// reported and the load goes on: server.cfg does not depend on them.
void Form1::loadEditorFiles() {
    if (Outcome failure = m_mapCycle->loadMapCycle())
        ReportError(*failure);
    if (Outcome failure = m_motd->cmdMotdReset_Click())
        ReportError(*failure);
}

void Form1::ClearEditorLists() {
    m_mapCycle->clearLists();
    m_motd->cmdMotdClear_Click();
}

} // namespace tw
