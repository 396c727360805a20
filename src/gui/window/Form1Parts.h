#pragma once

#include "gui/window/Form1.h"

namespace tw {

// The main window's one test seam: the objects the window is built of, for a test that checks one
// of them inside the whole window or reaches what no control shows (the supervisor, the tray icon,
// the console's lines). Tests drive the window through its controls wherever they can; the program
// itself never includes this header.
struct Form1Parts {
    const Environment& environment;
    LauncherSession& session;
    Settings& settings;
    Supervision& supervision;
    Supervisor& supervisor;
    ServerCfgFields& serverCfg;
    MapCycleEditor& mapCycle;
    ServerControl& server;
    Scheduler& scheduler;
    TrayWiring& tray;
    VersionCheck& versionCheck;
    ServerConsole& console;
    PlayersWindow& players;
};

Form1Parts partsOf(Form1& window);

} // namespace tw
