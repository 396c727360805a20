#pragma once

#include <QString>
#include <QStringList>

namespace tw {

// The form's values that make up a server command line, as the operator typed them.
struct ServerLaunchValues {
    QString halfLifePath;               // the Half-Life folder, no trailing separator
    QString port;                       // txtPort
    QString players;                    // txtPlayers
    QString map;                        // cmbMap
    QString heapSize;                   // txtHeapSize
    QString serverDocFolder;            // txtServerDoc
    Qt::CheckState lan = Qt::Unchecked; // chkLan
};

// A program to start: its path, its arguments (one entry per argument, never re-split by a shell)
// and the folder it starts in (empty: the launcher's own working directory).
struct ProgramCall {
    QString program;
    QStringList arguments;
    QString workingDir;

    bool operator==(const ProgramCall&) const = default;
};

// hlds.exe of the Half-Life folder, started in that folder:
// -game cstrike -port P +maxplayers N +map M [+sv_lan 1] [-heapsize H].
// The LAN switch only for a checked (not grayed) chkLan; the heap size only when one is given.
ProgramCall directServerCall(const ServerLaunchValues& values);

// serverdoc.exe of the ServerDoc folder with the server's command line as its arguments:
// <hlds.exe path> [+sv_lan 1] -game cstrike -port P +maxplayers N +map M.
// The LAN switch for a checked or grayed chkLan; never a heap size.
ProgramCall serverDocCall(const ServerLaunchValues& values);

} // namespace tw
