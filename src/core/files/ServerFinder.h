#pragma once

#include <QString>
#include <QStringList>

namespace tw {

// Where dedicated servers are usually installed.
struct ServerSearch {
    QString home;               // the user's home folder; empty: none of the places below it
    QStringList steamRoots;     // Steam installations; the libraries each one lists are searched too
    QStringList serverPrograms; // a folder that holds one of these files holds a server
};

// The usual places for the user whose home folder is `home`, on the system the launcher runs on.
ServerSearch usualServerSearch(const QString& home);

// The library folders listed in the text of a Steam libraryfolders.vdf, in file order: every
// "path" entry, and the numbered entries of the older layout that name a folder directly.
QStringList steamLibraryPaths(const QString& vdfText);

// The folders that hold a server program, in this order, each folder once:
// for every Steam root, its own Half-Life folder (steamapps/common/Half-Life) and that of every
// library its libraryfolders.vdf lists; then below the home folder SteamCMD's usual hlds,
// Steam/steamapps/common/Half-Life and .steam/steam/steamapps/common/Half-Life.
QStringList findServerFolders(const ServerSearch& search);

} // namespace tw
