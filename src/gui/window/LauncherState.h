#pragma once

#include <QString>

namespace tw {

// The main window's own variables beside its controls. Every setting of the launcher is the
// value of a control; these hold only the folders and working buffers. Names follow the launcher's documentation so each rule can be traced to its variable.
struct LauncherState {
    QString HalfLifePath;                // the Half-Life folder, no trailing separator
    QString ModFolder;                   // the mod's folder below HalfLifePath
    QString MapName;                     // map names pass through here on their way into cmbMap
    QString SavedHalfLifePath;           // first field of the launcher settings file
    QString SavedServerDocPath;          // second field of the launcher settings file
    float MapCycleItemHeight = 0;        // height of one row of lstMapCycle, in pixels
    bool LoadingServerCfg = false;       // true while server.cfg is read into the form
    bool DragFromMaps = false;           // a drag from the maps list is under way
};

} // namespace tw
