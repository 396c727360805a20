#pragma once

#include <QList>
#include <QObject>
#include <QPoint>

class QDragMoveEvent;
class QDropEvent;
class QListWidget;
class QMouseEvent;
class QWidget;

namespace tw {

class MapCycleEditor;

// Drag and drop around the map cycle editor, with real drags that carry their data:
// - a map dragged out of File2 carries its map name and is appended where lstMapCycle takes it;
// - an entry of lstMapCycle dragged within the window moves into the gap under a drop on the
//   list, or leaves the list when dropped on the window's background;
// - other data dropped on lstMapCycle moves its selected entry to the end.
// Drops on any other control do nothing. The editor's handlers do the work; this class only
// watches the widgets' events and starts the drags.
class MapCycleDrags final : public QObject {
    Q_OBJECT
public:
    // `backgrounds`: the window's empty areas, where an entry of lstMapCycle dropped leaves the list.
    MapCycleDrags(QListWidget& maps, QListWidget& mapCycle, const QList<QWidget*>& backgrounds,
                  MapCycleEditor& editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A mouse press that may become a drag once the pointer moves far enough.
    struct Press {
        QPoint at;
        bool down = false;
    };

    bool filterMapsList(QEvent* event);
    bool filterMapCycle(QEvent* event);
    bool filterBackground(QWidget& background, QEvent* event);
    static bool trackPress(Press& press, QEvent* event, bool& startDrag);
    bool isEntryDrag(const QDropEvent& event) const;
    void dragMap();
    void dragEntry();

    MapCycleEditor& m_editor;
    QListWidget& m_maps;
    QListWidget& m_mapCycle;
    const QObject* m_mapsViewport;
    const QObject* m_mapCycleViewport;
    QList<QWidget*> m_backgrounds;
    Press m_mapsPress;
    Press m_mapCyclePress;
};

} // namespace tw
