/*
 * Tests two widget helpers: tw::addItemsKeepingText, which appends items to a QComboBox under a
 * ComboSelection choice, and tw::centreOnScreen, which moves a window to the centre of its
 * screen's available area. For each row, the combo test builds a box that is editable or fixed,
 * prefilled, with a selection and perhaps typed text. It attaches signal spies only after that
 * setup, then checks the count, the last item, the current index and text, and that no index or
 * text signal fired. QTEST_MAIN is used because widgets need an application.
 */
#include "gui/common/ComboItems.h"
#include "gui/common/WindowPlacement.h"

#include <QComboBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using tw::ComboSelection;

class WidgetHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void comboItems_data();
    void comboItems();
    void centresOnTheScreen();
};

void WidgetHelpersTest::comboItems_data() {
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("typed"); // null: nothing typed
    QTest::addColumn<ComboSelection>("selection");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<QString>("expectedText");

    const QStringList two{QStringLiteral("de_dust"), QStringLiteral("cs_office")};
    const QString typed = QStringLiteral("de_aztec");
    QTest::newRow("empty box, typed text, kept")
        << true << QStringList{} << -1 << typed << ComboSelection::Kept << -1 << typed;
    QTest::newRow("empty box, typed text, cleared")
        << true << QStringList{} << -1 << typed << ComboSelection::Cleared << -1 << typed;
    QTest::newRow("empty box, no text")
        << true << QStringList{} << -1 << QString() << ComboSelection::Kept << -1 << QString();
    QTest::newRow("selection kept") << true << two << 1 << QString() << ComboSelection::Kept << 1
                                    << two.at(1);
    // In an editable box, clearing the selection sets the index to -1 but leaves the selected
    // item's text in the edit field.
    QTest::newRow("selection cleared, its text stays")
        << true << two << 1 << QString() << ComboSelection::Cleared << -1 << two.at(1);
    QTest::newRow("fixed list, selection kept")
        << false << two << 0 << QString() << ComboSelection::Kept << 0 << two.at(0);
    // In a fixed list, clearing the selection also empties the current text, because a
    // non-editable box shows only the selected item.
    QTest::newRow("fixed list, selection cleared")
        << false << two << 0 << QString() << ComboSelection::Cleared << -1 << QString();
}

void WidgetHelpersTest::comboItems() {
    QFETCH(bool, editable);
    QFETCH(QStringList, before);
    QFETCH(int, selected);
    QFETCH(QString, typed);
    QFETCH(ComboSelection, selection);
    QFETCH(int, expectedIndex);
    QFETCH(QString, expectedText);

    QComboBox combo;
    combo.setEditable(editable);
    combo.addItems(before);
    combo.setCurrentIndex(selected);
    // A null QString marks rows where nothing is typed; setEditText runs only for rows that supply
    // text.
    if (!typed.isNull())
        combo.setEditText(typed);
    // The spies are made after the setup calls so they count only signals emitted during
    // addItemsKeepingText, and both counts must stay zero.
    QSignalSpy indexChanges(&combo, &QComboBox::currentIndexChanged);
    QSignalSpy textChanges(&combo, &QComboBox::currentTextChanged);

    const QStringList added{QStringLiteral("as_oilrig"), QStringLiteral("cs_italy")};
    tw::addItemsKeepingText(combo, added, selection);

    QCOMPARE(combo.count(), before.size() + added.size());
    QCOMPARE(combo.itemText(combo.count() - 1), added.last());
    QCOMPARE(combo.currentIndex(), expectedIndex);
    QCOMPARE(combo.currentText(), expectedText);
    QCOMPARE(indexChanges.count(), 0);
    QCOMPARE(textChanges.count(), 0);
}

void WidgetHelpersTest::centresOnTheScreen() {
    QWidget window;
    window.setFixedSize(320, 200);
    // The window starts at the origin; the check that expected differs from (0, 0) then shows that
    // centring actually moved it.
    window.move(0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QScreen* screen = window.screen();
    QVERIFY(screen != nullptr);

    tw::centreOnScreen(window);

    // The expected top-left corner is the centre of the available area minus the window's own
    // centre. For example, a 1920x1040 area at (0, 0) has centre (959, 519), and a 320x200 window
    // has centre (159, 99), so the expected corner is (800, 420).
    const QPoint expected = screen->availableGeometry().center() - window.rect().center();
    QVERIFY(expected != QPoint(0, 0));
    // QTRY_COMPARE polls until the position matches or the wait times out, because the windowing
    // system may apply the move later.
    QTRY_COMPARE(window.pos(), expected);
}

QTEST_MAIN(WidgetHelpersTest)
#include "tst_widgethelpers.moc"
