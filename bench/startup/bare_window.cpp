// The baseline of the start-up benchmarks: a Qt program of the launcher's shape and nothing more.
// It builds the same main window form (four tabs, every control, menu bar, status bar) from the
// same .ui file with the same build, shows it, and has no logic behind any control.
#include "ui_Form1.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    Ui::Form1 ui;
    ui.setupUi(&window);
    window.show();
    return app.exec();
}
