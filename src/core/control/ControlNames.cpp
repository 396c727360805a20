/*
 * Derives the lock file path and the control socket name from a Half-Life folder and the user's
 * runtime folder, computed alike by each of the user's programs.
 */
#include "core/control/ControlNames.h"

#include "platform/LocalControl.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace tw {

QString runtimeFolder() {
    return QDir::fromNativeSeparators(QString::fromStdString(platform::privateRuntimeFolder()));
}

QString halfLifeFolderKey(const QString& halfLifeFolder) {
    const QFileInfo folder(halfLifeFolder);
    // canonicalFilePath gives nothing for a missing folder, so that case falls back to the cleaned
    // absolute path.
    QString path = folder.exists() ? folder.canonicalFilePath() : QString();
    if (path.isEmpty())
        path = QDir::cleanPath(folder.absoluteFilePath());
    return comparablePath(path);
}

QString halfLifeFolderHash(const QString& halfLifeFolder) {
    const QByteArray digest =
        QCryptographicHash::hash(halfLifeFolderKey(halfLifeFolder).toUtf8(), QCryptographicHash::Sha256);
    // The first 32 hex digits keep 16 of the digest's 32 bytes.
    return QString::fromLatin1(digest.toHex().left(32));
}

QString folderLockPath(const QString& runtime, const QString& halfLifeFolder) {
    if (runtime.isEmpty())
        return {};
    return runtime + QLatin1Char('/') + halfLifeFolderHash(halfLifeFolder) + QStringLiteral(".lock");
}

QString controlSocketName(const QString& runtime, const QString& halfLifeFolder) {
    if (runtime.isEmpty())
        return {};
    return socketNameIn(runtime, halfLifeFolderHash(halfLifeFolder));
}

} // namespace tw
