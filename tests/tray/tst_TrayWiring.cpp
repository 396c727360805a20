/*
 * Exercises the main window and its tray icon together on a live X desktop. Minimising moves the
 * window into the tray, and a double-click or a show brings it back. The context menu opens at the
 * pointer and runs server commands, and closing removes the icon. init builds a fresh demo copy
 * and a loaded, active window for each test function. The minimise helper covers both a
 * window-manager minimise and the launcher's own hideToTray, and waits until the tray host has
 * embedded the icon.
 */
#include "PopupMenuProbe.h"
#include "TestSupport.h"
#include "TrayHost.h"
#include "gui/tray/TrayWiring.h"
#include "gui/tray/clsSysTray.h"

#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace tw;
using namespace tw::test;

class tst_TrayWiring : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startUpCreatesIconObjectOutsideTheTray();
    void minimisedWindowGoesIntoTrayAndComesBack_data();
    void minimisedWindowGoesIntoTrayAndComesBack();
    void minimisingAgainWhileInTrayChangesNothing();
    void rightClickOpensTrayMenuAtPointer();
    void trayMenuRunsServerCommands_data();
    void trayMenuRunsServerCommands();
    void closingWindowRemovesIconAndStopsTimers();
    void withoutNotificationAreaMinimiseIsOrdinary();

private:
    void minimise(bool byWindowManager);
    clsSysTray& sysTray() { return *partsOf(*m_form).tray.gSysTray(); }

    std::unique_ptr<DemoCopy> m_demo;
    RecordingPrompts m_prompts;
    std::unique_ptr<Form1> m_form;
};

void tst_TrayWiring::init() {
    m_demo = std::make_unique<DemoCopy>();
    // m_prompts lives as long as the test object, so messages and queued answers from the previous
    // test function are cleared here.
    m_prompts = {};
    m_form = makeForm(m_demo->root(), m_prompts);
    m_form->Form_Load();
    m_form->show();
    // the window manager has taken the window in, so it answers a minimise request
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void tst_TrayWiring::cleanup() {
    // The window is destroyed first, so the demo folder it was made over still exists for the
    // window's whole life.
    m_form.reset();
    m_demo.reset();
}

void tst_TrayWiring::minimise(bool byWindowManager) {
    if (byWindowManager)
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("windowminimize"), QString::number(m_form->winId())}),
                 0);
    else
        partsOf(*m_form).tray.hideToTray(); // what the launcher does after a server start
    // QTRY_VERIFY retries, because a minimise sent through the window manager takes effect
    // asynchronously.
    QTRY_VERIFY(!m_form->isVisible());
    QVERIFY(sysTray().isInSysTray());
    // Being in the tray does not mean the host has embedded the icon yet. Later clicks on the icon
    // need it embedded.
    QTRY_VERIFY(embeddedInTrayHost(trayIconWindow()));
}

void tst_TrayWiring::startUpCreatesIconObjectOutsideTheTray() {
    clsSysTray* tray = partsOf(*m_form).tray.gSysTray();
    QVERIFY(tray);
    QCOMPARE(tray->SourceWindow(), m_form.get());
    QVERIFY(!tray->Icon().isNull());
    QVERIFY(!tray->isInSysTray());
    // The icon object exists from start-up, but Qt makes no icon window until the icon is shown.
    QVERIFY(!trayIconWindow());
    QVERIFY(tray->ToolTip().isEmpty());
}

void tst_TrayWiring::minimisedWindowGoesIntoTrayAndComesBack_data() {
    QTest::addColumn<bool>("byWindowManager");
    QTest::addColumn<bool>("byDoubleClick"); // otherwise a command shows the window again
    QTest::newRow("operator minimises, double-clicks the icon") << true << true;
    QTest::newRow("launcher minimises, double-click on the icon") << false << true;
    QTest::newRow("launcher minimises, a command shows the window") << false << false;
}

void tst_TrayWiring::minimisedWindowGoesIntoTrayAndComesBack() {
    QFETCH(bool, byWindowManager);
    QFETCH(bool, byDoubleClick);
    const QString tip = QStringLiteral("Tarnwick: Running");
    partsOf(*m_form).tray.ChangeToolTip(tip);

    minimise(byWindowManager);
    if (byDoubleClick)
        QVERIFY(clickTrayIcon(trayIconWindow(), 1, 2));
    else
        m_form->showNormal();
    QTRY_VERIFY(m_form->isVisible());
    QVERIFY(!m_form->isMinimized());
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(!sysTray().isInSysTray());
    // Qt removes the icon's window asynchronously after the icon is hidden, hence the retry.
    QTRY_VERIFY(!trayIconWindow());

    // minimised again, the icon returns with the last tip
    minimise(byWindowManager);
    // A tip set while the window was shown is kept and shown again on the next minimise.
    QCOMPARE(sysTray().trayIcon().toolTip(), tip);
}

void tst_TrayWiring::minimisingAgainWhileInTrayChangesNothing() {
    partsOf(*m_form).tray.ChangeToolTip(QStringLiteral("Tarnwick: Running"));
    minimise(false);
    // what a successful start does to the window, here while it is in the tray: nothing at all
    partsOf(*m_form).tray.hideToTray();
    QVERIFY(!m_form->isVisible());
    // A second hideToTray leaves the window hidden and not minimised, rather than minimising it
    // again.
    QVERIFY(!m_form->isMinimized());
    // a minimised show (as another program might ask for) ends in the tray as well
    m_form->showMinimized();
    QTRY_VERIFY(!m_form->isVisible());
    QVERIFY(sysTray().isInSysTray());
    QTRY_VERIFY(embeddedInTrayHost(trayIconWindow()));
    QCOMPARE(sysTray().trayIcon().toolTip(), QStringLiteral("Tarnwick: Running"));
}

void tst_TrayWiring::rightClickOpensTrayMenuAtPointer() {
    minimise(false);
    PopupMenuProbe probe;
    QSignalSpy openings(&control<QMenu>(*m_form, "mnuPopupMenu"), &QMenu::aboutToShow);
    // a second right-click while the menu is open is dropped, not a second menu
    probe.whileOpen = [this] { emit sysTray().trayIcon().activated(QSystemTrayIcon::Context); };

    QVERIFY(clickTrayIcon(trayIconWindow(), 3));
    QTRY_VERIFY(probe.menu);
    QCOMPARE(probe.menu, &control<QMenu>(*m_form, "mnuPopupMenu"));
    QCOMPARE(probe.items, (QStringList{QStringLiteral("Start Server"), QStringLiteral("Stop Server"),
                                       QStringLiteral("-"), QStringLiteral("&Quit")}));
    // `pointer` was read when the probe found the menu open. It must lie inside the menu's
    // geometry, showing that the menu opened at the click.
    QVERIFY(probe.menu->geometry().contains(probe.pointer));
    QTRY_VERIFY(!probe.menu->isVisible());
    // A single aboutToShow shows that the second activation did not open the menu again.
    QCOMPARE(openings.count(), 1);
    // the menu changes nothing by itself
    QVERIFY(!m_form->isVisible());
    QVERIFY(sysTray().isInSysTray());
}

void tst_TrayWiring::trayMenuRunsServerCommands_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("tip");
    QTest::newRow("Stop Server") << "mnuTrayStop" << false << QString() << "Tarnwick: Idle";
    QTest::newRow("Start Server without a map")
        << "mnuTrayStart" << true << "Please select starting map" << QString();
}

void tst_TrayWiring::trayMenuRunsServerCommands() {
    QFETCH(QString, item);
    QFETCH(bool, windowShown);
    QFETCH(QString, message);
    QFETCH(QString, tip);
    // With no map selected, the Start row expects a request for a map and the window shown again
    // instead of a server start.
    control<QComboBox>(*m_form, "cmbMap").setCurrentIndex(-1);
    control<QComboBox>(*m_form, "cmbMap").clearEditText();
    minimise(false);

    PopupMenuProbe probe(item);
    QVERIFY(clickTrayIcon(trayIconWindow(), 3));
    QTRY_VERIFY(probe.menu);
    QTRY_VERIFY(!probe.menu->isVisible());

    // The Stop row expects no message at all; the Start row expects exactly the one prompt.
    QCOMPARE(m_prompts.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(sysTray().ToolTip(), tip);
    QCOMPARE(m_form->isVisible(), windowShown);
    QCOMPARE(sysTray().isInSysTray(), !windowShown);
    if (!windowShown) // a minimised window's caption follows the tip
        QCOMPARE(m_form->windowTitle(), tip);
}

void tst_TrayWiring::closingWindowRemovesIconAndStopsTimers() {
    // the schedule and the watchdog both armed, as "Start Server" leaves them
    Supervisor& supervisor = partsOf(*m_form).supervisor;
    // Both modes are armed, so the test can show that closing the window stops the schedule and
    // the keep-up watchdog alike.
    supervisor.operatorStart(Supervisor::StartMode::Schedule);
    supervisor.operatorStart(Supervisor::StartMode::KeepUp);
    minimise(false);
    QVERIFY(m_form->close());
    QVERIFY(!sysTray().isInSysTray());
    QTRY_VERIFY(!trayIconWindow());
    QVERIFY(!supervisor.keepsUp());
    QVERIFY(!supervisor.schedules());
}

void tst_TrayWiring::withoutNotificationAreaMinimiseIsOrdinary() {
    // The availability check is replaced by one that always reports no tray. Minimising must then
    // leave an ordinary minimised, visible window and no icon.
    sysTray().setTrayAvailability([] { return false; });
    m_form->setWindowState(m_form->windowState() | Qt::WindowMinimized);
    QVERIFY(m_form->isMinimized());
    QVERIFY(m_form->isVisible());
    QVERIFY(!sysTray().isInSysTray());
    QVERIFY(!trayIconWindow());
}

QTEST_MAIN(tst_TrayWiring)
#include "tst_TrayWiring.moc"
