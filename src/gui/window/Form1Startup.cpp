// Start-up load of the main window and the launcher settings file.
#include "gui/window/Form1.h"
#include "core/files/LauncherFiles.h"
#include "core/text/PathHelpers.h"
#include "gui/editors/MapCycleEditor.h"
#include "gui/editors/MotdEditor.h"
#include "gui/servercfg/ServerCfgFields.h"
#include "gui/tray/TrayWiring.h"
#include "gui/widgets/ComboItems.h"
#include "ui_Form1.h"

namespace tw {

using ErrorControl::openingContext;
using ErrorControl::setErrorContext;

void Form1::Form_Load() {
    m_tray->createTrayIcon();
    m_state.ModFolder = QStringLiteral("cstrike");
    measureMapCycleRowHeight();

    // From here on the first failing step ends the load and is reported.
    const Outcome failed = [this]() -> Outcome {
        const QString modsList = launcherFile(QString::fromLatin1(modsListFileName));
        setErrorContext(openingContext(modsList));
        auto mods = readModsList(modsList);
        if (auto* failure = std::get_if<Failure>(&mods))
            return *failure;
        fillModList(std::get<QStringList>(mods));

        m_serverCfg->FillComboLists();
        if (Outcome settings = LoadSettings())
            return settings;

        const bool haveServerDoc = !m_ui->txtServerDoc->text().isEmpty();
        if (!haveServerDoc)
            m_ui->chkServerDoc->setCheckState(Qt::Unchecked);
        m_ui->chkServerDoc->setEnabled(haveServerDoc);
        return std::nullopt;
    }();
    if (failed)
        ReportError(*failed);
    offerFoundServer();
}

void Form1::measureMapCycleRowHeight() {
    // the height of one row, measured on a throw-away row so the list's own rows are untouched
    QListWidget* list = m_ui->lstMapCycle;
    list->insertItem(0, QStringLiteral("X"));
    m_state.MapCycleItemHeight = static_cast<float>(list->sizeHintForRow(0));
    delete list->takeItem(0);
}

void Form1::fillModList(const QStringList& mods) {
    addItemsKeepingText(*m_ui->cmbMod, mods, ComboSelection::Cleared);
}

Outcome Form1::LoadSettings() {
    m_mapCycle->ClearEditorLists();

    const QString settingsFile = launcherFile(QString::fromLatin1(launcherSettingsFileName));
    setErrorContext(openingContext(settingsFile));
    auto settings = readLauncherSettings(settingsFile);
    if (auto* failure = std::get_if<Failure>(&settings))
        return *failure;
    m_state.SavedHalfLifePath = std::get<LauncherSettings>(settings).halfLifePath;
    m_state.SavedServerDocPath = std::get<LauncherSettings>(settings).serverDocPath;

    m_ui->txtPath->setText(m_state.SavedHalfLifePath);
    m_ui->txtServerDoc->setText(m_state.SavedServerDocPath);
    m_state.HalfLifePath = m_ui->txtPath->text();
    if (m_state.HalfLifePath.isEmpty())
        return std::nullopt;
    // edits leave this folder's server.cfg alone until it has been read
    m_state.LoadingServerCfg = true;

    if (Outcome failure = m_mapCycle->pointMapsListAt(
            modPath(m_state.HalfLifePath, m_state.ModFolder, QStringLiteral("maps"))))
        return failure;

    m_ui->cmbMod->setEditText(m_ui->cmbMod->count() > 0 ? m_ui->cmbMod->itemText(0) : QString());
    m_ui->cmbMod->setEnabled(false); // the mod is fixed for the rest of the run

    loadEditorFiles();
    return m_serverCfg->ReadServerCfg();
}

// mapcycle.txt and motd.txt of the Half-Life folder into their editors, each with its context line.
// A failure of either is reported and the load goes on: server.cfg does not depend on them.
void Form1::loadEditorFiles() {
    setErrorContext(
        openingContext(modPath(m_state.HalfLifePath, m_state.ModFolder, QStringLiteral("mapcycle.txt"))));
    if (Outcome failure = m_mapCycle->loadMapCycle())
        ReportError(*failure);
    setErrorContext(
        openingContext(modPath(m_state.HalfLifePath, m_state.ModFolder, QStringLiteral("motd.txt"))));
    if (Outcome failure = m_motd->cmdMotdReset_Click())
        ReportError(*failure);
}

} // namespace tw
