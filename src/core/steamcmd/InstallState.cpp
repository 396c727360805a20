/*
 * Checks a Half-Life folder from the file system alone: which parts of a complete server are
 * absent, and whether a folder may take a fresh install.
 */
#include "core/steamcmd/InstallState.h"

#include <QDir>
#include <QFileInfo>

namespace tw {

QStringList missingServerFiles(const QString& folder) {
    QStringList missing;
    const QDir dir(folder);
    if (!QFileInfo(dir.filePath(QStringLiteral("hlds_linux"))).isFile() &&
        !QFileInfo(dir.filePath(QStringLiteral("hlds.exe"))).isFile())
        missing << QStringLiteral("hlds_linux or hlds.exe");
    if (!QFileInfo(dir.filePath(QStringLiteral("cstrike/liblist.gam"))).isFile())
        missing << QStringLiteral("cstrike/liblist.gam");
    return missing;
}

bool isEmptyFolder(const QString& folder) {
    const QDir dir(folder);
    // A path that is not a folder counts as empty only when nothing exists there, so a plain file
    // of that name is refused.
    if (!dir.exists())
        return !QFileInfo::exists(folder);
    return dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace tw
