#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace tw {

// The main window's own variables beside its controls. Every setting of the launcher is the
// value of a control; these hold only the folders, working buffers and the process and schedule
// state. Names follow the launcher's documentation so each rule can be traced to its variable.
struct LauncherState {
    QString HalfLifePath;                // the Half-Life folder, no trailing separator
    QString ModFolder;                   // the mod's folder below HalfLifePath
    QString MapName;                     // map names pass through here on their way into cmbMap
    QString SavedHalfLifePath;           // first field of the launcher settings file
    QString SavedServerDocPath;          // second field of the launcher settings file
    float MapCycleItemHeight = 0;        // height of one row of lstMapCycle, in pixels
    bool LoadingServerCfg = false;       // true while server.cfg is read into the form
    std::int64_t ServerProcessId = 0;    // process of the last server start; 0 when it failed
    std::uintptr_t ServerWindow = 0;     // the server's top-level window, recorded after a start
    QDateTime ServerStartTime;           // the moment of the last server start
    std::uintptr_t ServerWindowSeen = 0; // window found by the last schedule tick
    bool DragFromMaps = false;           // a drag from the maps list is under way
    int DayMatch = 0;                    // 1 when today is an allowed day
    int TimeMatch = 0;                   // 1 when now lies inside the daily window (or it is off)
    QString TodayName;                   // today's weekday name, upper-cased
};

} // namespace tw
