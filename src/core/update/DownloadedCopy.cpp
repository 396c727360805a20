/*
 * Builds the kept version file's path under the Half-Life folder and writes fetched bytes there
 * through writeFileBytes.
 */
#include "core/update/DownloadedCopy.h"

#include "core/files/TextFile.h"

namespace tw {

QString downloadedCopyPath(const QString& halfLifePath) {
    return halfLifePath + QStringLiteral("/TWVersion.txt");
}

Outcome writeDownloadedCopy(const QString& halfLifePath, const QByteArray& bytes) {
    if (halfLifePath.isEmpty())
        return Failure{FailureKind::FolderNotFound, QStringLiteral("no Half-Life folder has been chosen")};
    // The write's own Outcome, failure or success, is returned as is.
    return writeFileBytes(downloadedCopyPath(halfLifePath), bytes);
}

} // namespace tw
