/*
 * Looks up firefox, then chromium, on PATH and returns the first full path found.
 */
#include "core/update/BrowserChoice.h"

#include <QStandardPaths>

namespace tw {

QString findBrowser() {
    for (const char* name : {"firefox", "chromium"}) {
        if (QString path = QStandardPaths::findExecutable(QString::fromLatin1(name)); !path.isEmpty())
            return path;
    }
    return {};
}

} // namespace tw
