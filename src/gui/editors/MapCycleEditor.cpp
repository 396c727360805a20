#include "gui/editors/MapCycleEditor.h"

#include "gui/window/Form1.h"
#include "core/editors/DropGap.h"
#include "gui/editors/EditorWidgets.h"
#include "gui/editors/MapCycleDrags.h"
#include "core/editors/MapCycleFile.h"
#include "gui/editors/MapsList.h"
#include "gui/widgets/ComboItems.h"
#include "ui_Form1.h"

namespace tw {

namespace {
const QString mapCycleName = QStringLiteral("mapcycle.txt");
} // namespace

MapCycleEditor::MapCycleEditor(Form1& form)
    : QObject(&form)
    , m_form(form)
    , m_mapsList(new MapsList(*form.ui().File2, this))
    , m_drags(new MapCycleDrags(form, *this)) {
    Ui::Form1& ui = form.ui();
    connect(ui.cmdReset, &QPushButton::clicked, this, &MapCycleEditor::cmdReset_Click);
    connect(ui.cmdClear, &QPushButton::clicked, this, &MapCycleEditor::cmdClear_Click);
    connect(ui.cmdSave, &QPushButton::clicked, this, &MapCycleEditor::cmdSave_Click);
    connect(ui.cmdMapRemove, &QPushButton::clicked, this, &MapCycleEditor::cmdMapRemove_Click);
    // the keyboard's way to add a map: Enter (or a double-click) on a map of File2
    connect(ui.File2, &QListWidget::itemActivated, this,
            [this](const QListWidgetItem* map) { appendEntry(mapNameOfFile(map->text())); });
}

void MapCycleEditor::ClearEditorLists() {
    m_form.ui().lstMapCycle->clear();
    m_form.ui().lstMotd->clear();
    m_form.ui().cmbMap->clear();
    m_form.ui().cmbMap->clearEditText();
}

Outcome MapCycleEditor::pointMapsListAt(const QString& folder) {
    return m_mapsList->pointAt(folder);
}

std::variant<QStringList, Failure> MapCycleEditor::readFile() {
    m_fileFormat = {};
    return readMapCycle(modFile(m_form, mapCycleName), &m_fileFormat);
}

Outcome MapCycleEditor::loadMapCycle() {
    auto names = readFile();
    if (auto* failure = std::get_if<Failure>(&names))
        return *failure;
    const QStringList& loaded = std::get<QStringList>(names);
    if (!loaded.isEmpty())
        m_form.state().MapName = loaded.last();
    addItemsKeepingText(*m_form.ui().cmbMap, loaded, ComboSelection::Kept);
    m_form.ui().lstMapCycle->addItems(loaded);
    return std::nullopt;
}

void MapCycleEditor::cmdReset_Click() {
    m_form.ui().lstMapCycle->clear();
    auto names = readFile();
    if (auto* failure = std::get_if<Failure>(&names)) {
        reportFileFailure(m_form, modFile(m_form, mapCycleName), *failure);
        return;
    }
    m_form.ui().lstMapCycle->addItems(std::get<QStringList>(names));
}

void MapCycleEditor::cmdClear_Click() {
    m_form.ui().lstMapCycle->clear();
}

void MapCycleEditor::cmdSave_Click() {
    const QStringList names = entryTexts(*m_form.ui().lstMapCycle);
    if (names.isEmpty())
        return;
    const bool saved = saveModFile(m_form, mapCycleName, [this, &names](const QString& path) {
        return writeMapCycle(path, names, m_fileFormat);
    });
    if (!saved)
        return; // the starting-map list keeps the rotation it had
    QComboBox& cmbMap = *m_form.ui().cmbMap;
    cmbMap.clear();
    cmbMap.clearEditText();
    m_form.state().MapName = names.last();
    addItemsKeepingText(cmbMap, names, ComboSelection::Kept);
}

void MapCycleEditor::cmdMapRemove_Click() {
    QListWidget& list = *m_form.ui().lstMapCycle;
    const int row = selectedRow(list);
    if (row >= 0)
        delete list.takeItem(row);
}

void MapCycleEditor::lstMapCycle_DragDrop(double y) {
    QListWidget& list = *m_form.ui().lstMapCycle;
    const float rowHeight = m_form.state().MapCycleItemHeight;
    if (list.count() == 0 || rowHeight <= 0)
        return;
    // rows count from the first entry, also when the list is scrolled
    const double fromFirstRow = y - list.visualItemRect(list.item(0)).top();
    moveSelectedTo(dropGap(fromFirstRow, rowHeight));
}

void MapCycleEditor::Form_DragDrop() {
    cmdMapRemove_Click();
}

void MapCycleEditor::File2_OLEStartDrag() {
    m_form.state().DragFromMaps = true;
}

void MapCycleEditor::lstMapCycle_OLEDragDrop(const QString& mapNameInData) {
    LauncherState& state = m_form.state();
    if (state.DragFromMaps)
        appendEntry(m_mapsList->selectedMapName());
    else if (!mapNameInData.isEmpty())
        appendEntry(mapNameInData); // a map dragged over from another launcher window
    else
        moveSelectedTo(m_form.ui().lstMapCycle->count());
    state.DragFromMaps = false;
}

void MapCycleEditor::appendEntry(const QString& name) {
    if (!name.isEmpty())
        m_form.ui().lstMapCycle->addItem(name);
}

void MapCycleEditor::moveSelectedTo(int gap) {
    QListWidget& list = *m_form.ui().lstMapCycle;
    const int from = selectedRow(list);
    if (from < 0)
        return;
    const int to = rowAfterMove(from, gap, list.count());
    if (to == from)
        return;
    QListWidgetItem* entry = list.takeItem(from);
    list.insertItem(to, entry);
    list.setCurrentItem(entry);
}

} // namespace tw
