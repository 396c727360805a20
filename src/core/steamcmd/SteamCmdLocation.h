#pragma once

#include <QString>
#include <QStringList>

namespace tw {

// Where SteamCMD is looked for, on the system the launcher runs on.
struct SteamCmdPlaces {
    QString chosen;          // the operator's choice (the settings); tried first
    QStringList pathFolders; // the folders of PATH, in order
    QString home;            // the user's home folder
    QString programFolder;   // the launcher's own folder
    bool windows = false;
};

// The places of the system the launcher runs on, with `chosen` first.
SteamCmdPlaces steamCmdPlacesHere(const QString& chosen);

// The files that may be SteamCMD, in the order they are tried. Linux: `steamcmd` in each PATH folder,
// Debian's /usr/games/steamcmd, ~/steamcmd/steamcmd.sh. Windows: steamcmd.exe beside the launcher, then
// C:\steamcmd\steamcmd.exe.
QStringList steamCmdCandidates(const SteamCmdPlaces& places);

// The first candidate that is an executable file; empty when there is none.
QString findSteamCmd(const SteamCmdPlaces& places);

// Why a chosen SteamCMD cannot be run: missing, a folder, not executable; empty when it can.
QString steamCmdProblem(const QString& path);

// Where to get SteamCMD when none is found (nothing is downloaded by the launcher).
QString whereToGetSteamCmdText(bool windows);

} // namespace tw
