/*
 * Appends with a slash, so a folder ending in one gives a doubled slash.
 */
#include "update/DownloadedCopy.h"


namespace tw {

QString downloadedCopyPath(const QString& halfLifePath) {
    return halfLifePath + QStringLiteral("/TWVersion.txt");
}

} // namespace tw
