#include "core/control/ControlNames.h"

#include <QCryptographicHash>

namespace tw {

QString comparablePath(const QString& path) {
    return path.toCaseFolded();
}

QString socketNameIn(const QString& runtime, const QString& folderHash) {
    // Pipe names are one namespace for the whole machine: the user's runtime folder goes into the
    // name, so that two users' supervisors of one folder never meet. The pipe's access list keeps
    // other users out.
    const QByteArray digest = QCryptographicHash::hash(
        (runtime.toCaseFolded() + QLatin1Char('\n') + folderHash).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("tarnwick-") + QString::fromLatin1(digest.toHex().left(32));
}

} // namespace tw
