#include "app/WindowProgram.h"

#include "BuildConfig.h"
#include "core/files/LauncherFolder.h"
#include "core/files/ServerFinder.h"
#include "gui/window/Form1.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

namespace tw {

int runWindowProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setDesktopFileName(QStringLiteral("tarnwick"));

    // A copy started from its own folder keeps its files there; an installed one uses the
    // per-user config folder, made ready on its first run.
    const LauncherFolderChoice folder =
        chooseLauncherFolder({QDir::currentPath(), QCoreApplication::applicationDirPath()},
                             QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                             QString::fromUtf8(build::version));
    if (folder.setUp)
        qWarning("Cannot prepare %s: %s", qPrintable(QDir::toNativeSeparators(folder.folder)),
                 qPrintable(folder.setUp->description() + QLatin1Char(' ') + folder.setUp->detail));

    Environment environment;
    environment.launcherFolder = folder.folder;
    environment.serverSearch = usualServerSearch(QDir::homePath());
    Form1 window(std::move(environment));
    // The launcher ends when its last open window closes. A main window hidden in the tray is still
    // open, so closing the About window then must not end it (Qt would count only shown windows).
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &window, [&window] {
        if (!window.windowInTray())
            QCoreApplication::quit();
    });
    window.Form_Load();
    window.show();
    return app.exec();
}

} // namespace tw
