#pragma once

#include "app/ErrorControl.h"

#include <QObject>

namespace tw {

class Form1;

// The map cycle editor: installed maps (File2), the rotation (lstMapCycle) and the starting map list.
class MapCycleEditor final : public QObject {
    Q_OBJECT
public:
    explicit MapCycleEditor(Form1& form);

    // Empties lstMapCycle, lstMotd and cmbMap.
    void ClearEditorLists();
    // Shows the "*.bsp" files of `folder` in File2. Fails when the folder does not exist,
    // leaving File2 as it was.
    Outcome pointMapsListAt(const QString& folder);
    // Reads mapcycle.txt of the mod folder into cmbMap and lstMapCycle.
    Outcome loadMapCycle();

private:
    Form1& m_form;
    QString m_mapsFolder;
};

} // namespace tw
