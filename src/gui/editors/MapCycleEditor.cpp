/*
 * Edits the map rotation in lstMapCycle as a working copy of the mod folder's mapcycle.txt.
 * readFile reads the names and keeps the file's format and stamp, and Save hands both back to the
 * writer. The constructor wires the buttons and File2's activation; MapCycleDrags turns drag
 * events into calls of the DragDrop and OLE handlers. m_dragFromMaps is set by File2_OLEStartDrag
 * and read and cleared by the next lstMapCycle_OLEDragDrop. Drops between rows need
 * measureRowHeight first, since lstMapCycle_DragDrop ignores drops while m_rowHeight is 0.
 */
#include "gui/editors/MapCycleEditor.h"

#include "core/editors/DropGap.h"
#include "core/editors/MapCycleFile.h"
#include "core/session/LauncherSession.h"
#include "gui/common/WindowMessages.h"
#include "gui/editors/EditorWidgets.h"
#include "gui/editors/MapCycleDrags.h"
#include "gui/editors/MapsList.h"

#include <QAbstractButton>
#include <QListWidget>

namespace tw {

namespace {
const QString mapCycleName = QStringLiteral("mapcycle.txt");
} // namespace

// m_mapsList and m_drags are parented to this editor, so they are deleted with it; m_mapsList is
// declared first and so is built first.
MapCycleEditor::MapCycleEditor(const MapCycleWidgets& widgets, const LauncherSession& session,
                               const WindowMessages& messages, QObject* parent)
    : QObject(parent)
    , m_widgets(widgets)
    , m_session(session)
    , m_messages(messages)
    , m_mapsList(new MapsList(*widgets.File2, this))
    , m_drags(new MapCycleDrags(*widgets.File2, *widgets.lstMapCycle, widgets.backgrounds, *this)) {
    connect(m_widgets.cmdReset, &QAbstractButton::clicked, this, &MapCycleEditor::cmdReset_Click);
    connect(m_widgets.cmdClear, &QAbstractButton::clicked, this, &MapCycleEditor::cmdClear_Click);
    connect(m_widgets.cmdSave, &QAbstractButton::clicked, this, &MapCycleEditor::cmdSave_Click);
    connect(m_widgets.cmdMapRemove, &QAbstractButton::clicked, this, &MapCycleEditor::cmdMapRemove_Click);
    // the keyboard's way to add a map: Enter (or a double-click) on a map of File2
    connect(m_widgets.File2, &QListWidget::itemActivated, this,
            [this](const QListWidgetItem* map) { appendEntry(mapNameOfFile(map->text())); });
}

void MapCycleEditor::measureRowHeight() {
    // the height of one row, measured on a throw-away row so the list's own rows are untouched
    QListWidget& list = *m_widgets.lstMapCycle;
    // Using row 0 gives sizeHintForRow a row to measure even when the list is empty; takeItem
    // hands the item back unowned, hence the delete.
    list.insertItem(0, QStringLiteral("X"));
    m_rowHeight = static_cast<float>(list.sizeHintForRow(0));
    delete list.takeItem(0);
}

void MapCycleEditor::clearLists() {
    m_widgets.lstMapCycle->clear();
    emit mapNamesCleared();
}

QString MapCycleEditor::mapCyclePath() const {
    return m_session.modFile(mapCycleName);
}

Outcome MapCycleEditor::pointMapsListAt(const QString& folder) {
    return ErrorControl::whileOpening(folder, m_mapsList->pointAt(folder));
}

std::variant<QStringList, Failure> MapCycleEditor::readFile() {
    // The format is reset before the read, so a failed read leaves the default format, and a later
    // Save writes in that format.
    m_fileFormat = {};
    const QString path = mapCyclePath();
    auto names = readMapCycle(path, &m_fileFormat, &m_fileStamp);
    if (auto* failure = std::get_if<Failure>(&names))
        return ErrorControl::whileOpening(path, *failure);
    return names;
}

Outcome MapCycleEditor::loadMapCycle() {
    auto names = readFile();
    if (auto* failure = std::get_if<Failure>(&names))
        return *failure;
    const QStringList& loaded = std::get<QStringList>(names);
    // On failure nothing is emitted and lstMapCycle is untouched; on success the starting map's
    // list is told before lstMapCycle is filled.
    emit mapNamesAdded(loaded);
    m_widgets.lstMapCycle->addItems(loaded);
    return std::nullopt;
}

void MapCycleEditor::cmdReset_Click() {
    // The list is emptied before the read, so a failed read leaves lstMapCycle empty; unlike
    // loadMapCycle, no signal is emitted here.
    m_widgets.lstMapCycle->clear();
    auto names = readFile();
    if (auto* failure = std::get_if<Failure>(&names)) {
        m_messages.reportError(*failure);
        return;
    }
    m_widgets.lstMapCycle->addItems(std::get<QStringList>(names));
}

void MapCycleEditor::cmdClear_Click() {
    m_widgets.lstMapCycle->clear();
}

void MapCycleEditor::cmdSave_Click() {
    const QStringList names = entryTexts(*m_widgets.lstMapCycle);
    // An empty rotation returns before any write, so clearing the list and saving leaves
    // mapcycle.txt as it was.
    if (names.isEmpty())
        return;
    const bool saved = saveModFile(m_session, m_messages, mapCycleName, m_fileStamp,
                                   [this, &names](const QString& path, const ReplaceChecks& checks) {
                                       return writeMapCycle(path, names, m_fileFormat, checks);
                                   });
    if (!saved)
        return; // the starting-map list keeps the rotation it had
    // Clearing and then adding replaces the starting map's list with exactly the saved names.
    emit mapNamesCleared();
    emit mapNamesAdded(names);
}

void MapCycleEditor::cmdMapRemove_Click() {
    QListWidget& list = *m_widgets.lstMapCycle;
    const int row = selectedRow(list);
    if (row >= 0)
        delete list.takeItem(row);
}

void MapCycleEditor::lstMapCycle_DragDrop(double y) {
    QListWidget& list = *m_widgets.lstMapCycle;
    // An empty list has no first row to measure from, and an unmeasured height cannot place a gap,
    // so both drops are ignored.
    if (list.count() == 0 || m_rowHeight <= 0)
        return;
    // rows count from the first entry, also when the list is scrolled
    const double fromFirstRow = y - list.visualItemRect(list.item(0)).top();
    moveSelectedTo(dropGap(fromFirstRow, m_rowHeight));
}

void MapCycleEditor::Form_DragDrop() {
    cmdMapRemove_Click();
}

void MapCycleEditor::File2_OLEStartDrag() {
    m_dragFromMaps = true;
}

void MapCycleEditor::lstMapCycle_OLEDragDrop(const QString& mapNameInData) {
    // A drag that started in File2 takes precedence over any map name in the data; the entry added
    // is File2's selection, and nothing is added when none is selected.
    if (m_dragFromMaps)
        appendEntry(m_mapsList->selectedMapName());
    else if (!mapNameInData.isEmpty())
        appendEntry(mapNameInData); // a map dragged over from another launcher window
    else
        moveSelectedTo(m_widgets.lstMapCycle->count());
    // Cleared after every drop, so a later drop of other data is not taken for a drag from File2.
    m_dragFromMaps = false;
}

void MapCycleEditor::appendEntry(const QString& name) {
    // Empty names, such as File2 with nothing selected, add nothing; duplicates are added like any
    // other name.
    if (!name.isEmpty())
        m_widgets.lstMapCycle->addItem(name);
}

void MapCycleEditor::moveSelectedTo(int gap) {
    QListWidget& list = *m_widgets.lstMapCycle;
    const int from = selectedRow(list);
    if (from < 0)
        return;
    const int to = rowAfterMove(from, gap, list.count());
    // With no selection, or when the move would land the entry where it already is, the list is
    // left unchanged.
    if (to == from)
        return;
    QListWidgetItem* entry = list.takeItem(from);
    list.insertItem(to, entry);
    // The moved item stays current, so a following move or Remove acts on the same entry.
    list.setCurrentItem(entry);
}

} // namespace tw
