/*
 * Small path helpers: adding a separator, cutting text at a NUL, a search below a folder done by
 * the platform layer, and joining a path into the mod folder.
 */
#include "core/text/PathHelpers.h"

#include "platform/Platform.h"

#include <QDir>

namespace tw {

QString AddBackslash(const QString& path) {
    // QDir::separator() is the native separator, so on Windows a path ending in "/" still gets a
    // backslash added.
    if (path.isEmpty() || path.endsWith(QDir::separator()))
        return path;
    return path + QDir::separator();
}

QString StripNull(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString FindFile(const QString& fileName, const QString& startFolder) {
    // the platform joins with its own separator; inside Qt paths use "/"
    return QDir::fromNativeSeparators(QString::fromStdString(
        platform::findFileBelow(fileName.toUtf8().toStdString(), startFolder.toUtf8().toStdString())));
}

QString modPath(const QString& halfLifePath, const QString& modFolder, const QString& name) {
    return halfLifePath + QLatin1Char('/') + modFolder + QLatin1Char('/') + name;
}

} // namespace tw
