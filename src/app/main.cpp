#include "app/Form1.h"
#include "tray/TrayWiring.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setDesktopFileName(QStringLiteral("tarnwick"));

    tw::Form1 window(tw::Environment{});
    // The launcher ends when its last open window closes. A main window hidden in the tray is still
    // open, so closing the About window then must not end it (Qt would count only shown windows).
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &window, [&window] {
        if (!window.tray().windowInTray())
            QCoreApplication::quit();
    });
    window.Form_Load();
    window.show();
    return app.exec();
}
