/*
 * Checks that choosing Quit from the tray icon's context menu removes the icon and ends the
 * application's event loop with code 0. The window is loaded, shown and minimised until the tray
 * host has embedded the icon. A right-click then opens the menu, and the probe picks mnuQuit.
 */
#include "PopupMenuProbe.h"
#include "TestSupport.h"
#include "TrayHost.h"
#include "gui/tray/TrayWiring.h"
#include "gui/tray/clsSysTray.h"

#include <QTest>

using namespace tw;
using namespace tw::test;

class tst_TrayQuit : public QObject {
    Q_OBJECT
private slots:
    void quitFromTrayMenuRemovesIconAndEndsLauncher();
};

void tst_TrayQuit::quitFromTrayMenuRemovesIconAndEndsLauncher() {
    DemoCopy demo;
    RecordingPrompts prompts;
    const auto form = makeForm(demo.root(), prompts);
    form->Form_Load();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->setWindowState(Qt::WindowMinimized);
    clsSysTray& tray = *partsOf(*form).tray.gSysTray();
    QVERIFY(tray.isInSysTray());
    QTRY_VERIFY(embeddedInTrayHost(trayIconWindow()));

    PopupMenuProbe probe(QStringLiteral("mnuQuit"));
    // The probe is made before the click, so its zero-interval timer is already polling once the
    // menu's own event loop runs.
    QVERIFY(clickTrayIcon(trayIconWindow(), 3));
    // the application's event loop runs until the launcher ends it
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(probe.menu);
    QVERIFY(!tray.isInSysTray());
}

QTEST_MAIN(tst_TrayQuit)
#include "tst_TrayQuit.moc"
