/*
 * Exercises clsSysTray with Qt Test by recording its six mouse events by name and raising
 * activations through the activated signal of the object that trayIcon() returns, as the
 * notification area would. Each activation reason is paired with the events it must raise in a
 * data table, and the ordering test and the re-entrancy test share that table. Minimising goes
 * through minimiseIntoTray, which shows and exposes the source window before minimising it. The
 * tw::test helpers then report whether an icon window exists, whether it is embedded, and the
 * colour of its centre pixel. A replaceable availability check lets the last test act as if there
 * were no notification area.
 */
#include "TrayHost.h"
#include "core/tray/TrayTip.h"
#include "gui/tray/clsSysTray.h"

#include <QSignalSpy>
#include <QTest>

using tw::clsSysTray;
using Reason = QSystemTrayIcon::ActivationReason;

// Registering the enum lets it serve as a QTest data column that QFETCH can read.
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

namespace {

// Notes every event of `tray` by name, in the order they are raised.
void recordEvents(clsSysTray& tray, QStringList& events) {
    // The table type accepts only signals that take no arguments, so a signal whose signature
    // changes stops this line from compiling.
    const std::pair<void (clsSysTray::*)(), const char*> all[] = {
        {&clsSysTray::LButtonDblClk, "LButtonDblClk"}, {&clsSysTray::LButtonDown, "LButtonDown"},
        {&clsSysTray::LButtonUp, "LButtonUp"},         {&clsSysTray::RButtonDblClk, "RButtonDblClk"},
        {&clsSysTray::RButtonDown, "RButtonDown"},     {&clsSysTray::RButtonUp, "RButtonUp"}};
    // The tray is the receiver context, so these connections end with it; `events` is captured by
    // reference and must still exist whenever one of the signals fires.
    for (const auto& [signal, name] : all)
        QObject::connect(&tray, signal, &tray,
                         [&events, name = QString::fromLatin1(name)] { events << name; });
}

// The activation reasons and the events each raises; `withSilent` adds those that raise none.
void addActivationRows(bool withSilent) {
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QStringList>("events");
    // Order matters because the lists are compared whole: a left click must raise its down event
    // before its up event.
    QTest::newRow("left click") << Reason::Trigger
                                << QStringList{QStringLiteral("LButtonDown"), QStringLiteral("LButtonUp")};
    QTest::newRow("double click") << Reason::DoubleClick << QStringList{QStringLiteral("LButtonDblClk")};
    QTest::newRow("right click") << Reason::Context
                                 << QStringList{QStringLiteral("RButtonDown"), QStringLiteral("RButtonUp")};
    // The re-entrancy test hooks its nested clicks on raised events, so a silent reason would give
    // it nothing to hook and its reentered check would fail.
    if (!withSilent)
        return;
    QTest::newRow("middle click") << Reason::MiddleClick << QStringList{};
    QTest::newRow("unknown") << Reason::Unknown << QStringList{};
}

// The tests read the recorded events right after this call, so they expect every event of the
// click to be raised before it returns.
void activate(clsSysTray& tray, Reason reason) {
    emit tray.trayIcon().activated(reason);
}

// The picture is one flat colour, so any single pixel of the shown icon, such as its centre, tells
// which icon is displayed.
QIcon filledIcon(const QColor& colour) {
    QPixmap picture(32, 32);
    picture.fill(colour);
    return QIcon(picture);
}

} // namespace

// QTEST_MAIN runs each private slot in turn; a slot ending in _data fills the rows, and its
// namesake then runs once per row.
class tst_clsSysTray : public QObject {
    Q_OBJECT
private slots:
    void activationRaisesEventsInOrder_data();
    void activationRaisesEventsInOrder();
    void activationInsideADispatchIsDropped_data();
    void activationInsideADispatchIsDropped();
    void toolTipKeepsWholeTipAndCaptionFollowsWhenMinimised_data();
    void toolTipKeepsWholeTipAndCaptionFollowsWhenMinimised();
    void minimiseHidesWindowAndTrayHostEmbedsIcon();
    void iconChangedBeforeShowingIsThePictureShown();
    void doubleClickRestoresOnlyByDefault_data();
    void doubleClickRestoresOnlyByDefault();
    void withoutNotificationAreaMinimiseIsOrdinary_data();
    void withoutNotificationAreaMinimiseIsOrdinary();

private:
    // a source window minimised into the tray, as the operator would leave it
    void minimiseIntoTray(clsSysTray& tray, QWidget& window);
};

void tst_clsSysTray::minimiseIntoTray(clsSysTray& tray, QWidget& window) {
    tray.setSourceWindow(&window);
    // A picture is set only when none is there, so an icon that a test chose earlier is kept;
    // without any picture MinToSysTray does not go to the tray, as the last test shows.
    if (tray.Icon().isNull())
        tray.ChangeIcon(filledIcon(Qt::darkGreen));
    window.show();
    // The window has to be exposed before it is minimised, so that the hide checked below acts on
    // a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setWindowState(Qt::WindowMinimized);
    tray.MinToSysTray();
    QVERIFY(tray.isInSysTray());
    QVERIFY(!window.isVisible());
}

void tst_clsSysTray::activationRaisesEventsInOrder_data() {
    // true also adds middle click and unknown, and both of those must raise nothing.
    addActivationRows(true);
}

void tst_clsSysTray::activationRaisesEventsInOrder() {
    QFETCH(Reason, reason);
    QFETCH(QStringList, events);
    clsSysTray tray;
    QStringList raised;
    recordEvents(tray, raised);

    activate(tray, reason);
    QCOMPARE(raised, events);
}

void tst_clsSysTray::activationInsideADispatchIsDropped_data() {
    addActivationRows(false);
}

void tst_clsSysTray::activationInsideADispatchIsDropped() {
    QFETCH(Reason, reason);
    QFETCH(QStringList, events);
    clsSysTray tray;
    QStringList raised;
    recordEvents(tray, raised);
    // the first event's receiver clicks again, in every way, while the first click is dispatched
    bool reentered = false;
    const auto reenter = [&] {
        if (std::exchange(reentered, true))
            return;
        for (Reason again : {Reason::Trigger, Reason::DoubleClick, Reason::Context})
            activate(tray, again);
    };
    // These connections are made after recordEvents, so for each event the recorder runs first.
    // For a left click, LButtonDown is logged, the three nested clicks must be dropped, and then
    // LButtonUp is logged, which gives {LButtonDown, LButtonUp}.
    for (auto signal : {&clsSysTray::LButtonDblClk, &clsSysTray::LButtonDown, &clsSysTray::RButtonDown})
        connect(&tray, signal, &tray, reenter);

    activate(tray, reason);
    QVERIFY(reentered);
    QCOMPARE(raised, events);

    // once the dispatch is over the next click is heard again
    raised.clear();
    // reentered is already set, so reenter returns at once; this click checks only that the drop
    // guard was released after the first dispatch.
    activate(tray, reason);
    QCOMPARE(raised, events);
}

void tst_clsSysTray::toolTipKeepsWholeTipAndCaptionFollowsWhenMinimised_data() {
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<QString>("tip");
    const QString longTip =
        QStringLiteral("Tarnwick: Running on a server with a name far too long for the tray");
    QTest::newRow("shown, short") << false << QStringLiteral("Tarnwick: Idle");
    QTest::newRow("shown, long") << false << longTip;
    QTest::newRow("minimised, short") << true << QStringLiteral("Tarnwick: Running");
    QTest::newRow("minimised, long") << true << longTip;
}

void tst_clsSysTray::toolTipKeepsWholeTipAndCaptionFollowsWhenMinimised() {
    QFETCH(bool, minimised);
    QFETCH(QString, tip);
    QWidget window;
    const QString caption = QStringLiteral("Tarnwick: Idle (before)");
    window.setWindowTitle(caption);
    clsSysTray tray;
    if (minimised)
        minimiseIntoTray(tray, window);
    else
        tray.setSourceWindow(&window);

    tray.ChangeToolTip(tip);
    // ToolTip() keeps the whole text even when the icon shows only its first tw::maxTrayTipLength
    // characters or fewer.
    QCOMPARE(tray.ToolTip(), tip);
    QVERIFY(tip.startsWith(tray.trayIcon().toolTip()));
    QVERIFY(tray.trayIcon().toolTip().size() <= tw::maxTrayTipLength);
    // The window caption takes the tip only while the window sits in the tray; a shown window
    // keeps its own title.
    QCOMPARE(window.windowTitle(), minimised ? tip : caption);
}

void tst_clsSysTray::minimiseHidesWindowAndTrayHostEmbedsIcon() {
    QWidget window;
    clsSysTray tray;
    tray.ChangeIcon(filledIcon(Qt::darkGreen));
    QVERIFY(!tray.isInSysTray());
    // Before minimising, no icon window may exist at all, so the later check sees one that the
    // minimise created.
    QVERIFY(!tw::test::trayIconWindow());

    minimiseIntoTray(tray, window);
    // Embedding in the tray host happens later than the call, so QTRY_VERIFY polls the event loop
    // until it is seen or the wait runs out.
    QTRY_VERIFY(tw::test::embeddedInTrayHost(tw::test::trayIconWindow()));

    tray.RemoveFromSysTray();
    QVERIFY(!tray.isInSysTray());
    QTRY_VERIFY(!tw::test::trayIconWindow());
    // removing what is not there changes nothing
    tray.RemoveFromSysTray();
    QVERIFY(!tray.isInSysTray());
}

void tst_clsSysTray::iconChangedBeforeShowingIsThePictureShown() {
    clsSysTray tray;
    tray.ChangeIcon(filledIcon(Qt::red));
    const QIcon latest = filledIcon(Qt::blue);
    tray.ChangeIcon(latest);
    // The cache key identifies that exact QIcon, so the first, red picture must have been replaced
    // and not kept.
    QCOMPARE(tray.Icon().cacheKey(), latest.cacheKey());

    // The icon is shown without minimising any window, so the blue check below proves that the
    // latest ChangeIcon reached the picture that gets painted.
    tray.IconInSysTray();
    QTRY_VERIFY(tw::test::embeddedInTrayHost(tw::test::trayIconWindow()));
    QTRY_COMPARE(QColor(tw::test::trayIconCentrePixel(tw::test::trayIconWindow())), QColor(Qt::blue));
    tray.RemoveFromSysTray();
}

void tst_clsSysTray::doubleClickRestoresOnlyByDefault_data() {
    QTest::addColumn<bool>("restores");
    QTest::newRow("default") << true;
    QTest::newRow("owner handles it") << false;
}

void tst_clsSysTray::doubleClickRestoresOnlyByDefault() {
    QFETCH(bool, restores);
    QWidget window;
    clsSysTray tray;
    // With restores set to false, the owner's receiver is expected to handle the double click, and
    // the window stays in the tray.
    tray.setDefaultDblClk(restores);
    minimiseIntoTray(tray, window);
    // what the window looks like when the event is raised
    bool visibleAtEvent = false;
    bool iconAtEvent = false;
    // The state is captured while the event is raised, which shows that the default restore
    // happens before LButtonDblClk reaches receivers.
    connect(&tray, &clsSysTray::LButtonDblClk, &tray, [&] {
        visibleAtEvent = window.isVisible();
        iconAtEvent = tray.isInSysTray();
    });
    QSignalSpy doubleClicks(&tray, &clsSysTray::LButtonDblClk);

    activate(tray, Reason::DoubleClick);
    QCOMPARE(doubleClicks.count(), 1);
    QCOMPARE(visibleAtEvent, restores);
    QCOMPARE(iconAtEvent, !restores);
    QCOMPARE(window.isVisible(), restores);
    if (restores)
        QCOMPARE(window.windowState(), Qt::WindowNoState);
    QCOMPARE(tray.isInSysTray(), !restores);
    tray.RemoveFromSysTray();
}

void tst_clsSysTray::withoutNotificationAreaMinimiseIsOrdinary_data() {
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("havePicture");
    QTest::newRow("no notification area") << false << true;
    QTest::newRow("no picture to show") << true << false;
}

void tst_clsSysTray::withoutNotificationAreaMinimiseIsOrdinary() {
    QFETCH(bool, trayAvailable);
    QFETCH(bool, havePicture);
    QWidget window;
    clsSysTray tray;
    // The callable replaces the real notification-area check; trayAvailable is captured by value,
    // so the lambda keeps its own copy of it.
    tray.setTrayAvailability([trayAvailable] { return trayAvailable; });
    if (havePicture)
        tray.ChangeIcon(filledIcon(Qt::darkGreen));
    tray.setSourceWindow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Unlike minimiseIntoTray, nothing minimises the window first, so isMinimized afterwards shows
    // that MinToSysTray itself did an ordinary minimise.
    tray.MinToSysTray();
    QVERIFY(!tray.isInSysTray());
    QVERIFY(window.isVisible());
    QVERIFY(window.isMinimized());
}

QTEST_MAIN(tst_clsSysTray)
#include "tst_clsSysTray.moc"
