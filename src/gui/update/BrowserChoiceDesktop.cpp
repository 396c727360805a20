// Opening a web page on Windows: the operator's default browser, through the shell. No program is
// searched for on the disk, so no file that happens to carry a browser's name is ever run.
#include "gui/update/OpenInBrowser.h"

#include <QDesktopServices>
#include <QUrl>

namespace tw {

bool openInBrowser(const QString& url, const ProgramStarter&) {
    return QDesktopServices::openUrl(QUrl(url));
}

} // namespace tw
