#pragma once

#include "core/files/ErrorControl.h"
#include "core/files/TextFile.h"
#include "core/text/TextFileFormat.h"

#include <QList>
#include <QObject>

class QAbstractButton;
class QListWidget;
class QWidget;

namespace tw {

class LauncherSession;
class MapsList;
class MapCycleDrags;
class WindowMessages;

// The widgets of the map cycle editor.
struct MapCycleWidgets {
    QListWidget* File2;       // the installed maps
    QListWidget* lstMapCycle; // the rotation being edited
    QAbstractButton* cmdReset;
    QAbstractButton* cmdClear;
    QAbstractButton* cmdSave;
    QAbstractButton* cmdMapRemove;
    // the window's background, where an entry dragged off lstMapCycle leaves the rotation
    QList<QWidget*> backgrounds;
};

// The map cycle editor: installed maps (File2) and the rotation (lstMapCycle). lstMapCycle is a
// working copy; mapcycle.txt changes only on Save. The names of the rotation as loaded or saved are
// told (mapNamesCleared, mapNamesAdded) for the starting map's list, which the settings' view owns.
class MapCycleEditor final : public QObject {
    Q_OBJECT
public:
    MapCycleEditor(const MapCycleWidgets& widgets, const LauncherSession& session,
                   const WindowMessages& messages, QObject* parent);

    // Measures the height of one row of lstMapCycle, which places drops between its entries.
    void measureRowHeight();
    // The measured height of one row of lstMapCycle, in pixels; 0 before measureRowHeight.
    float rowHeight() const { return m_rowHeight; }
    // Empties lstMapCycle and the starting map's list (list and text).
    void clearLists();
    // Shows the "*.bsp" files of `folder` in File2 and follows the folder's changes. Fails when the
    // folder does not exist, leaving File2 as it was; the failure's context names the folder.
    Outcome pointMapsListAt(const QString& folder);
    // Appends the names of mapcycle.txt of the mod folder to the starting map's list (without
    // picking one) and to lstMapCycle. A failure's context names the file.
    Outcome loadMapCycle();

    // Reloads lstMapCycle from mapcycle.txt; the starting map's list stays as it is.
    void cmdReset_Click();
    void cmdClear_Click();
    // Writes lstMapCycle to mapcycle.txt; after a successful write the starting map's list holds the
    // saved names with an empty text. An empty list writes nothing. A file changed on disk since it was read
    // or saved here is replaced only when the operator agrees, keeping it as mapcycle.txt.bak.
    void cmdSave_Click();
    void cmdMapRemove_Click();

    // An entry of lstMapCycle dragged within the window and dropped on the list at `y`, in pixels
    // from the top of the list's visible area: the selected entry moves into the gap under the drop.
    void lstMapCycle_DragDrop(double y);
    // An entry of lstMapCycle dragged within the window and dropped on the window's background.
    void Form_DragDrop();
    // A data drag of a map starts in File2.
    void File2_OLEStartDrag();
    // Whether a drag from the maps list is under way.
    bool dragFromMaps() const { return m_dragFromMaps; }
    // Data dropped on lstMapCycle. `mapNameInData` is the map a launcher's maps list put in the
    // data, empty for data from elsewhere.
    void lstMapCycle_OLEDragDrop(const QString& mapNameInData);

signals:
    // The starting map's list is to be emptied, list and text.
    void mapNamesCleared();
    // These names of the rotation are to be appended to the starting map's list, its text kept.
    void mapNamesAdded(const QStringList& names);

private:
    void appendEntry(const QString& name);
    void moveSelectedTo(int gap);

    // reads mapcycle.txt, remembering how it is stored (the default when it cannot be read) and
    // what it holds
    std::variant<QStringList, Failure> readFile();
    QString mapCyclePath() const;

    MapCycleWidgets m_widgets;
    const LauncherSession& m_session;
    const WindowMessages& m_messages;
    MapsList* m_mapsList;
    MapCycleDrags* m_drags;
    TextFormat m_fileFormat; // how mapcycle.txt was stored when last read; Save keeps it
    FileStamp m_fileStamp;   // what mapcycle.txt held when last read or saved here
    float m_rowHeight = 0;
    bool m_dragFromMaps = false;
};

} // namespace tw
