#include "core/control/ControlNames.h"

namespace tw {

QString comparablePath(const QString& path) {
    return path;
}

QString socketNameIn(const QString& runtime, const QString& folderHash) {
    // the socket file lies in the user's private folder, which keeps other users out
    return runtime + QLatin1Char('/') + folderHash + QStringLiteral(".sock");
}

} // namespace tw
