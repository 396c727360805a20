#include "gui/editors/MapCycleDrags.h"

#include "core/editors/MapCycleFile.h"
#include "gui/editors/EditorWidgets.h"
#include "gui/editors/MapCycleEditor.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>

namespace tw {

namespace {
// what a map dragged out of the maps list carries: its map name in UTF-8
const QString mapNameFormat = QStringLiteral("application/x-tarnwick-map-name");
// what an entry dragged within lstMapCycle carries: the entry's text in UTF-8
const QString entryFormat = QStringLiteral("application/x-tarnwick-mapcycle-entry");

QMimeData* textData(const QString& format, const QString& text) {
    auto* data = new QMimeData;
    data->setData(format, text.toUtf8());
    return data;
}

void acceptIf(QDragMoveEvent& event, bool accept) {
    if (accept)
        event.acceptProposedAction();
    else
        event.ignore();
}
} // namespace

MapCycleDrags::MapCycleDrags(QListWidget& maps, QListWidget& mapCycle, const QList<QWidget*>& backgrounds,
                             MapCycleEditor& editor)
    : QObject(&editor)
    , m_editor(editor)
    , m_maps(maps)
    , m_mapCycle(mapCycle)
    , m_mapsViewport(m_maps.viewport())
    , m_mapCycleViewport(m_mapCycle.viewport())
    , m_backgrounds(backgrounds) {
    m_maps.setDragEnabled(false); // the drag is started here, with the map's own data
    m_maps.setAcceptDrops(false);
    m_maps.viewport()->installEventFilter(this);

    m_mapCycle.setDragEnabled(false);
    m_mapCycle.viewport()->setAcceptDrops(true);
    m_mapCycle.viewport()->installEventFilter(this);

    for (QWidget* background : std::as_const(m_backgrounds)) {
        background->setAcceptDrops(true);
        background->installEventFilter(this);
    }
}

bool MapCycleDrags::eventFilter(QObject* watched, QEvent* event) {
    // compared by address only: while the window closes, the widgets may be half torn down
    if (watched == m_mapsViewport)
        return filterMapsList(event);
    if (watched == m_mapCycleViewport)
        return filterMapCycle(event);
    for (QWidget* background : std::as_const(m_backgrounds)) {
        if (watched == background)
            return filterBackground(*background, event);
    }
    return false;
}

// Follows a press and its moves; true when the event is to be kept from the list, which would
// otherwise move its selection along with the pointer.
bool MapCycleDrags::trackPress(Press& press, QEvent* event, bool& startDrag) {
    startDrag = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        press.at = static_cast<QMouseEvent*>(event)->position().toPoint();
        press.down = true;
        return false; // the list selects the entry under the pointer first
    case QEvent::MouseMove: {
        if (!press.down || static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            return false;
        const QPoint moved = static_cast<QMouseEvent*>(event)->position().toPoint() - press.at;
        startDrag = moved.manhattanLength() >= QApplication::startDragDistance();
        if (startDrag)
            press.down = false;
        return true;
    }
    case QEvent::MouseButtonRelease:
        press.down = false;
        return false;
    default:
        return false;
    }
}

bool MapCycleDrags::filterMapsList(QEvent* event) {
    bool startDrag = false;
    const bool keep = trackPress(m_mapsPress, event, startDrag);
    if (startDrag)
        dragMap();
    return keep;
}

bool MapCycleDrags::filterMapCycle(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // the list takes every drop: its own entries, maps, and data from elsewhere
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (isEntryDrag(*drop))
            m_editor.lstMapCycle_DragDrop(drop->position().y());
        else
            m_editor.lstMapCycle_OLEDragDrop(QString::fromUtf8(drop->mimeData()->data(mapNameFormat)));
        drop->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    bool startDrag = false;
    const bool keep = trackPress(m_mapCyclePress, event, startDrag);
    if (startDrag)
        dragEntry();
    return keep;
}

bool MapCycleDrags::filterBackground(QWidget& background, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    // a drop over a control (a frame, a button, a label) that does not take it is no background drop
    const bool onBackground = background.childAt(drop->position().toPoint()) == nullptr;
    const bool takes = onBackground && isEntryDrag(*drop);
    if (type == QEvent::Drop) {
        if (takes) {
            m_editor.Form_DragDrop();
            drop->acceptProposedAction();
        }
        return true;
    }
    acceptIf(*static_cast<QDragMoveEvent*>(event), takes);
    return true;
}

bool MapCycleDrags::isEntryDrag(const QDropEvent& event) const {
    return event.source() == &m_mapCycle;
}

void MapCycleDrags::dragMap() {
    const QListWidgetItem* map = m_maps.itemAt(m_mapsPress.at);
    if (!map)
        return;
    m_editor.File2_OLEStartDrag();
    auto* drag = new QDrag(&m_maps);
    drag->setMimeData(textData(mapNameFormat, mapNameOfFile(map->text())));
    drag->exec(Qt::CopyAction);
}

void MapCycleDrags::dragEntry() {
    const int row = selectedRow(m_mapCycle);
    if (row < 0)
        return; // nothing selected: nothing to move
    auto* drag = new QDrag(&m_mapCycle);
    drag->setMimeData(textData(entryFormat, m_mapCycle.item(row)->text()));
    drag->exec(Qt::MoveAction);
}

} // namespace tw
