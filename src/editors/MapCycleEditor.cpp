/*
 * Fills the map cycle editor's widgets in Form1: the maps list from a folder's .bsp files, and the
 * map combo and rotation list from the mod's mapcycle.txt. The editor is a child of Form1.
 * ClearEditorLists empties the lists that loadMapCycle appends to, so calling it first avoids
 * duplicated entries.
 */
#include "editors/MapCycleEditor.h"

#include "app/FieldReader.h"
#include "app/Form1.h"
#include "app/PathHelpers.h"
#include "app/TextFile.h"
#include "ui_Form1.h"

#include <QDir>

namespace tw {

MapCycleEditor::MapCycleEditor(Form1& form)
    : QObject(&form)
    , m_form(form)
{
}

void MapCycleEditor::ClearEditorLists()
{
    m_form.ui().lstMapCycle->clear();
    m_form.ui().lstMotd->clear();
    m_form.ui().cmbMap->clear();
}

Outcome MapCycleEditor::pointMapsListAt(const QString& folder)
{
    const QDir maps(folder);
    // An empty path is rejected on its own, since a QDir of an empty string refers to the current
    // folder; on failure m_mapsFolder is not changed.
    if (folder.isEmpty() || !maps.exists())
        return Failure{FailureKind::FolderNotFound, {}};
    m_mapsFolder = folder;
    QListWidget* list = m_form.ui().File2;
    list->clear();
    list->addItems(maps.entryList({QStringLiteral("*.bsp")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    return std::nullopt;
}

Outcome MapCycleEditor::loadMapCycle()
{
    LauncherState& state = m_form.state();
    auto text = readTextFile(modPath(state.HalfLifePath, state.ModFolder, QStringLiteral("mapcycle.txt")));
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    for (const QString& field : readFields(std::get<QString>(text))) {
        // state.MapName ends as the last field read.
        state.MapName = field;
        m_form.ui().cmbMap->addItem(state.MapName);
        m_form.ui().lstMapCycle->addItem(state.MapName);
    }
    return std::nullopt;
}

} // namespace tw
