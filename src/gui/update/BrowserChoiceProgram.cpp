// Opening a web page where the system has no default browser to ask: a browser found on PATH is
// started with the page.
#include "gui/update/OpenInBrowser.h"

#include <QFile>

namespace tw {

bool openInBrowser(const QString& url, const ProgramStarter& start) {
    const QString browser = findBrowser();
    if (browser.isEmpty())
        return false;
    const std::string program = QFile::encodeName(browser).toStdString();
    return start(program, {url.toStdString()}, {}, platform::WindowShow::MaximizedFocus).has_value();
}

} // namespace tw
