/*
 * Holds the two folders of this run, announces each real change, and joins them with a name
 * through modPath.
 */
#include "core/session/LauncherSession.h"

#include "core/text/PathHelpers.h"

namespace tw {

void LauncherSession::setHalfLifePath(const QString& path) {
    // Setting the same value again emits nothing.
    if (path == m_halfLifePath)
        return;
    m_halfLifePath = path;
    emit halfLifePathChanged(path);
}

void LauncherSession::setModFolder(const QString& folder) {
    if (folder == m_modFolder)
        return;
    m_modFolder = folder;
    emit modFolderChanged(folder);
}

QString LauncherSession::modFile(const QString& name) const {
    return modPath(m_halfLifePath, m_modFolder, name);
}

} // namespace tw
