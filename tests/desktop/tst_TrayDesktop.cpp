// The built launcher under real desktops, checked only through the X server: after a server start
// and after the operator's own minimise the main window is withdrawn and one tray icon shows; a
// double-click on the icon brings the window back, raised, and takes the icon away.

#include "LauncherProcess.h"
#include "PrivateDesktop.h"

#include <QStandardPaths>
#include <QTest>

using namespace tw::test;
using WmState = XWindows::WmState;

class tst_TrayDesktop : public QObject {
    Q_OBJECT
private slots:
    void startsAndMinimisesGoToTrayAndBack_data();
    void startsAndMinimisesGoToTrayAndBack();
    void restartWhileInTrayNeverShowsWindow();
    void closingAboutWhileInTrayKeepsLauncherRunning();
};

namespace {

constexpr int holdMs = 1500; // how long a reached state must last
const QStringList openbox{QStringLiteral("openbox"), QStringLiteral("--sm-disable")};

// The window manager of each desktop; an empty list is a desktop without one.
void addDesktopRows() {
    QTest::addColumn<QStringList>("windowManager");
    QTest::addColumn<int>("cycles");
    QTest::newRow("openbox") << openbox << 20;
    QTest::newRow("xfwm4") << QStringList{QStringLiteral("xfwm4"), QStringLiteral("--compositor=off")} << 5;
    QTest::newRow("no window manager") << QStringList{} << 5;
}

class TrayCheck {
public:
    TrayCheck(LauncherProcess& launcher, bool managed)
        : m_launcher(launcher)
        , m_x(launcher.x())
        , m_managed(managed) {}

    // Withdrawn: not mapped, and the window manager (if any) no longer holds it.
    bool inTray() {
        const WmState state = m_x.wmState(m_launcher.mainWindow());
        return m_x.mapState(m_launcher.mainWindow()) == XCB_MAP_STATE_UNMAPPED &&
               (state == WmState::none || state == WmState::withdrawn) &&
               m_x.trayIconsOf(m_launcher.pid()).size() == 1;
    }
    // On screen in its normal state, and no icon.
    bool shown() {
        const WmState state = m_x.wmState(m_launcher.mainWindow());
        return m_x.viewable(m_launcher.mainWindow()) &&
               (m_managed ? state == WmState::normal : state == WmState::none) &&
               m_x.trayIconsOf(m_launcher.pid()).empty();
    }
    // The window's state as the X server has it, for failure messages.
    QByteArray describe() {
        const xcb_window_t main = m_launcher.mainWindow();
        return QStringLiteral("map state %1, WM_STATE %2, %3 tray icon(s), launcher %4")
            .arg(m_x.mapState(main))
            .arg(static_cast<int>(m_x.wmState(main)))
            .arg(m_x.trayIconsOf(m_launcher.pid()).size())
            .arg(m_launcher.running() ? QStringLiteral("running") : QStringLiteral("ended"))
            .toUtf8();
    }
    // Keyboard focus to the main window, as a click on it would give.
    bool focus() {
        if (m_managed)
            return m_launcher.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                       QString::number(m_launcher.mainWindow())});
        return m_launcher.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                   QString::number(m_launcher.mainWindow())});
    }
    // "Start Server" from the main window's "Server" menu, by keyboard.
    bool startFromMenu() {
        return focus() &&
               m_launcher.xdotool({QStringLiteral("key"), QStringLiteral("alt"), QStringLiteral("Right"),
                                   QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    }

private:
    LauncherProcess& m_launcher;
    XWindows& m_x;
    bool m_managed;
};

// The launcher started on a private desktop run by `windowManager` (none when it is empty) with
// the tray host, and the checks made of its main window.
struct DesktopLauncher {
    explicit DesktopLauncher(const QStringList& windowManager)
        : desktop(windowManager)
        , launcher(desktop.environment())
        , problem(desktop.problem().isEmpty() ? launcher.start() : desktop.problem())
        , check(launcher, !windowManager.isEmpty()) {}

    PrivateDesktop desktop;
    LauncherProcess launcher;
    QString problem; // why the desktop or the launcher could not be started
    TrayCheck check;
};

// A window of the launcher other than the main window, titled `title` and on screen.
xcb_window_t shownWindow(LauncherProcess& launcher, const QString& title) {
    for (xcb_window_t window : launcher.x().windowsOf(launcher.pid(), title))
        if (window != launcher.mainWindow() && launcher.x().title(window) == title &&
            launcher.x().viewable(window))
            return window;
    return XCB_NONE;
}

// The first start of a fresh demo copy has no map: the launcher says so and puts the keyboard
// into the map box, where the operator picks the first map with the arrow key.
void pickMapAfterPrompt(LauncherProcess& launcher) {
    QVERIFY(eventually([&] { return shownWindow(launcher, QStringLiteral("Tarnwick")) != XCB_NONE; }));
    QVERIFY(launcher.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY(eventually([&] { return shownWindow(launcher, QStringLiteral("Tarnwick")) == XCB_NONE; }));
    QVERIFY(launcher.xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
}

} // namespace

void tst_TrayDesktop::startsAndMinimisesGoToTrayAndBack_data() {
    addDesktopRows();
}

void tst_TrayDesktop::startsAndMinimisesGoToTrayAndBack() {
    QFETCH(QStringList, windowManager);
    QFETCH(int, cycles);
    if (!windowManager.isEmpty() && QStandardPaths::findExecutable(windowManager.front()).isEmpty())
        QSKIP("this window manager is not installed (scripts/packages.txt installs it)");
    DesktopLauncher run(windowManager);
    QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
    LauncherProcess& launcher = run.launcher;
    TrayCheck& check = run.check;
    const bool managed = !windowManager.isEmpty();
    QVERIFY(eventually([&] { return check.shown(); }));

    QVERIFY(check.startFromMenu());
    pickMapAfterPrompt(launcher);
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const QByteArray where = "cycle " + QByteArray::number(cycle);
        QVERIFY2(check.startFromMenu(), where);
        QVERIFY2(eventually([&] { return launcher.serverStarts() == cycle; }), where);
        QVERIFY2(eventually([&] { return check.inTray(); }), QByteArray(where + ": " + check.describe()));
        QVERIFY2(holds([&] { return check.inTray(); }, holdMs), QByteArray(where + ": " + check.describe()));

        QVERIFY2(launcher.doubleClick(launcher.x().trayIconsOf(launcher.pid()).front()), where);
        QVERIFY2(eventually([&] { return check.shown(); }), QByteArray(where + ": " + check.describe()));
        QVERIFY2(holds([&] { return check.shown(); }, holdMs), QByteArray(where + ": " + check.describe()));
        // raised: above every other window, the server's (which opened after it) included
        QVERIFY2(launcher.x().onTop(launcher.mainWindow()), where);
        launcher.stopServers();

        // Only a window manager answers an iconify request (the one xdotool sends, as a
        // window's minimise button does); without one nothing is minimised.
        if (!managed)
            continue;
        QVERIFY2(launcher.xdotool({QStringLiteral("windowminimize"), QString::number(launcher.mainWindow())}),
                 where);
        QVERIFY2(eventually([&] { return check.inTray(); }), QByteArray(where + ": " + check.describe()));
        QVERIFY2(holds([&] { return check.inTray(); }, holdMs), QByteArray(where + ": " + check.describe()));
        QVERIFY2(launcher.doubleClick(launcher.x().trayIconsOf(launcher.pid()).front()), where);
        QVERIFY2(eventually([&] { return check.shown(); }), QByteArray(where + ": " + check.describe()));
        QVERIFY2(holds([&] { return check.shown(); }, holdMs), QByteArray(where + ": " + check.describe()));
    }
}

void tst_TrayDesktop::restartWhileInTrayNeverShowsWindow() {
    DesktopLauncher run(openbox);
    QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
    LauncherProcess& launcher = run.launcher;
    TrayCheck& check = run.check;
    QVERIFY(check.startFromMenu());
    pickMapAfterPrompt(launcher);
    QVERIFY(check.startFromMenu());
    QVERIFY(eventually([&] { return check.inTray(); }));
    launcher.stopServers();
    launcher.x().takeMapEvents(); // count from here on

    // "Start Server" from the tray menu while the window is hidden there
    const xcb_window_t icon = launcher.x().trayIconsOf(launcher.pid()).front();
    const auto [width, height] = launcher.x().size(icon);
    QVERIFY(launcher.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(icon),
                              QString::number(width / 2), QString::number(height / 2),
                              QStringLiteral("click"), QStringLiteral("3")}));
    // the menu: a window of the launcher straight on the root, beside the main window's frame
    QVERIFY(eventually([&] { return !launcher.x().unmanagedWindowsOf(launcher.pid()).empty(); }));
    QVERIFY(launcher.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    QVERIFY(eventually([&] { return launcher.serverStarts() == 2; }));
    // the launcher waits for the server's window, then hides the main window (already hidden)
    QVERIFY(holds([&] { return check.inTray(); }, 3 * holdMs));
    QCOMPARE(launcher.x().takeMapEvents(), 0);
}

void tst_TrayDesktop::closingAboutWhileInTrayKeepsLauncherRunning() {
    DesktopLauncher run(openbox);
    QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
    LauncherProcess& launcher = run.launcher;
    TrayCheck& check = run.check;

    // Server > About (after Update Server.cfg, Start, Stop and Server Console), then the operator
    // minimises the main window into the tray
    QVERIFY(check.focus());
    QVERIFY(launcher.xdotool({QStringLiteral("key"), QStringLiteral("alt"), QStringLiteral("Right"),
                              QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                              QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
    xcb_window_t about = XCB_NONE;
    QVERIFY(
        eventually([&] { return (about = shownWindow(launcher, QStringLiteral("About:"))) != XCB_NONE; }));
    QVERIFY(launcher.xdotool({QStringLiteral("windowminimize"), QString::number(launcher.mainWindow())}));
    QVERIFY(eventually([&] { return check.inTray(); }));

    launcher.x().requestClose(about);
    QVERIFY(eventually([&] { return shownWindow(launcher, QStringLiteral("About:")) == XCB_NONE; }));
    QVERIFY(holds([&] { return launcher.running() && check.inTray(); }, holdMs));

    // back from the tray, closing the main window ends the launcher
    QVERIFY(launcher.doubleClick(launcher.x().trayIconsOf(launcher.pid()).front()));
    QVERIFY(eventually([&] { return check.shown(); }));
    launcher.x().requestClose(launcher.mainWindow());
    QVERIFY(launcher.waitForEnd(20000));
}

QTEST_GUILESS_MAIN(tst_TrayDesktop)
#include "tst_TrayDesktop.moc"
