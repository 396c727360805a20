#pragma once

#include "core/files/ErrorControl.h"

#include <QString>
#include <QStringList>

namespace tw {

// Where the launcher keeps its own files (Mods.txt, hlds.cfg, twversion.txt).
struct LauncherFolderChoice {
    QString folder;
    Outcome setUp; // why the per-user folder could not be made ready; empty when it is
};

// A copy used in place keeps its files beside it: the first of `portableFolders` that holds a mods
// list is chosen as it is. Otherwise the per-user `userFolder` is chosen and made ready: created
// when missing, given a mods list offering "cstrike" and a settings file with no folders when they
// are missing, and an installed version file that names `version` (rewritten when it names
// another, so an upgraded launcher reports its own version).
LauncherFolderChoice chooseLauncherFolder(const QStringList& portableFolders, const QString& userFolder,
                                          const QString& version);

} // namespace tw
