/*
 * Each platform gets its own findProgram and browser list; findBrowser walks the list in order and
 * stops at the first name whose lookup gives a non-empty path.
 */
#include "update/BrowserChoice.h"

#include "app/PathHelpers.h"

#include <QStandardPaths>

namespace tw {

namespace {

#ifdef Q_OS_WIN
QString findProgram(const QString& name) {
    return FindFile(name, QStringLiteral("c:"));
}
constexpr const char* browsers[] = {"netscape.exe", "iexplore.exe"};
#else
QString findProgram(const QString& name) {
    return QStandardPaths::findExecutable(name);
}
constexpr const char* browsers[] = {"firefox", "chromium"};
#endif

} // namespace

QString findBrowser() {
    for (const char* name : browsers) {
        if (QString path = findProgram(QString::fromLatin1(name)); !path.isEmpty())
            return path;
    }
    return {};
}

} // namespace tw
