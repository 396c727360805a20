// The map cycle editor on a real main window: loading, Save, Reset, failed saves, the maps folder
// watcher and drag and drop with the real pointer of the X server.
#include "EditorTestSupport.h"
#include "core/session/LauncherSession.h"
#include "gui/editors/MapCycleEditor.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace tw;
using namespace tw::test;

namespace {
// The load test expects these bytes to become the five names below. The comma splits the second
// line into two entries, and the quotes around de_inferno are dropped. There is no final CRLF,
// while Save always ends with one, so comparing the file to these bytes proves that nothing was
// written.
const QByteArray rotation = "de_dust2\r\nde_aztec, cs_office\r\n\"de_inferno\"\r\nde_nuke";
const QStringList rotationNames{QStringLiteral("de_dust2"), QStringLiteral("de_aztec"),
                                QStringLiteral("cs_office"), QStringLiteral("de_inferno"),
                                QStringLiteral("de_nuke")};

// A demo copy with the test's own rotation, loaded as at start-up.
struct MapCycleForm : LoadedForm {
    // The callback writes the rotation into the demo copy's mod folder. The control references
    // below are initialised after the LoadedForm base is constructed, so `form` already exists
    // when they are looked up.
    MapCycleForm()
        : LoadedForm(
              [](const DemoCopy& copy) { writeFile(copy.mod(QStringLiteral("mapcycle.txt")), rotation); }) {}
    QString mapCycle() const { return demo.mod(QStringLiteral("mapcycle.txt")); }
    QListWidget& cycle = control<QListWidget>(*form, "lstMapCycle");
    // The list of .bsp files in the mod's maps folder, as mapsListFollowsTheFolder shows.
    QListWidget& maps = control<QListWidget>(*form, "File2");
    QComboBox& startMap = control<QComboBox>(*form, "cmbMap");
};

std::unique_ptr<MapCycleForm> loadWithRotation() {
    return std::make_unique<MapCycleForm>();
}

// Only the item texts are read; the edit text is compared separately through currentText().
QStringList comboItems(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}
} // namespace

class tst_MapCycleEditor : public QObject {
    Q_OBJECT
private slots:
    void loadFillsBothListsWithoutPickingAMap();
    void saveWritesTheRotationAndRefillsTheStartingMaps();
    void saveWithAnEmptyListWritesNothing();
    void failedSaveKeepsFileAndStartingMaps_data();
    void failedSaveKeepsFileAndStartingMaps();
    void saveAfterHandWrite_data();
    void saveAfterHandWrite();
    void resetReloadsOnlyTheRotation();
    void removeTakesTheSelectedEntry();
    void mapsListFollowsTheFolder();
    void dragMapFromMapsListAppendsIt();
    void dragEntry_data();
    void dragEntry();
    void dropOnAScrolledListUsesTheGapUnderThePointer();
    void foreignDataMovesTheSelectedEntryToTheEnd();
    void enterOnAMapAppendsIt();
};

// The starting-map combo gets the same five names as the rotation, but its edit text stays empty,
// so no map is chosen.
void tst_MapCycleEditor::loadFillsBothListsWithoutPickingAMap() {
    auto loaded = loadWithRotation();
    QCOMPARE(texts(loaded->cycle), rotationNames);
    QCOMPARE(comboItems(loaded->startMap), rotationNames);
    QCOMPARE(loaded->startMap.currentText(), QString());
}

// Row 1 (de_aztec) is removed and text is typed into the combo. After Save, the file holds the
// four remaining names, each followed by CRLF, and the combo is refilled from them with its typed
// text cleared.
void tst_MapCycleEditor::saveWritesTheRotationAndRefillsTheStartingMaps() {
    auto loaded = loadWithRotation();
    Form1& form = *loaded->form;
    loaded->cycle.setCurrentRow(1);
    QTest::mouseClick(&control<QPushButton>(form, "cmdMapRemove"), Qt::LeftButton);
    loaded->startMap.setEditText(QStringLiteral("typed"));

    QTest::mouseClick(&control<QPushButton>(form, "cmdSave"), Qt::LeftButton);

    const QStringList saved{QStringLiteral("de_dust2"), QStringLiteral("cs_office"),
                            QStringLiteral("de_inferno"), QStringLiteral("de_nuke")};
    QCOMPARE(readFile(loaded->mapCycle()),
             (saved.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    QCOMPARE(comboItems(loaded->startMap), saved);
    QCOMPARE(loaded->startMap.currentText(), QString());
}

// With the list cleared, Save leaves the file bytes, the combo items and the typed starting map
// exactly as they were.
void tst_MapCycleEditor::saveWithAnEmptyListWritesNothing() {
    auto loaded = loadWithRotation();
    Form1& form = *loaded->form;
    QTest::mouseClick(&control<QPushButton>(form, "cmdClear"), Qt::LeftButton);
    QCOMPARE(loaded->cycle.count(), 0);
    loaded->startMap.setEditText(QStringLiteral("de_nuke"));

    QTest::mouseClick(&control<QPushButton>(form, "cmdSave"), Qt::LeftButton);

    QCOMPARE(readFile(loaded->mapCycle()), rotation);
    QCOMPARE(comboItems(loaded->startMap), rotationNames);
    QCOMPARE(loaded->startMap.currentText(), QStringLiteral("de_nuke"));
}

// The three rows cover a read-only target, a Half-Life path to a folder that does not exist, and
// an empty Half-Life path.
void tst_MapCycleEditor::failedSaveKeepsFileAndStartingMaps_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("missing mod folder") << "missing";
    QTest::newRow("no Half-Life folder") << "none";
}

void tst_MapCycleEditor::failedSaveKeepsFileAndStartingMaps() {
    QFETCH(QString, failure);
    auto loaded = loadWithRotation();
    Form1& form = *loaded->form;
    LauncherSession& session = partsOf(*loaded->form).session;
    if (failure == QStringLiteral("read-only"))
        QVERIFY(makeReadOnly(loaded->mapCycle()));
    else if (failure == QStringLiteral("missing"))
        session.setHalfLifePath(loaded->demo.root() + QStringLiteral("/gone"));
    else
        session.setHalfLifePath({});
    // Built after the path has been changed, so it names the file the failed save tried to write.
    // The message is expected to use native separators.
    const QString target = QDir::toNativeSeparators(session.halfLifePath() + QLatin1Char('/') +
                                                    session.modFolder() + QStringLiteral("/mapcycle.txt"));
    loaded->cycle.addItem(QStringLiteral("cs_assault"));
    loaded->startMap.setEditText(QStringLiteral("de_aztec"));
    const auto messagesBefore = loaded->prompts.messages.size();

    QTest::mouseClick(&control<QPushButton>(form, "cmdSave"), Qt::LeftButton);

    // This reads the demo copy's file. For the "missing" and "none" rows that is not the target,
    // but it must still hold the original rotation.
    QCOMPARE(readFile(loaded->mapCycle()), rotation);
    QCOMPARE(comboItems(loaded->startMap), rotationNames);
    QCOMPARE(loaded->startMap.currentText(), QStringLiteral("de_aztec"));
    // The unsaved cs_assault stays in the list, so nothing typed is lost when a save fails.
    QCOMPARE(texts(loaded->cycle), rotationNames + QStringList{QStringLiteral("cs_assault")});
    QCOMPARE(loaded->prompts.messages.size(), messagesBefore + 1);
    QVERIFY2(loaded->prompts.messages.back().text.contains(target),
             qPrintable(loaded->prompts.messages.back().text));
    // Only mapcycle.txt may match these patterns, so a failed save leaves no temporary or extra
    // mapcycle file behind.
    QCOMPARE(QDir(loaded->demo.mod())
                 .entryList({QStringLiteral("*.tmp"), QStringLiteral("*mapcycle*")}, QDir::Files),
             QStringList{QStringLiteral("mapcycle.txt")});
}

void tst_MapCycleEditor::saveAfterHandWrite_data() {
    addHandWriteRows();
}

// The expected bytes are the listed entries, each followed by CRLF, including the added
// cs_assault.
void tst_MapCycleEditor::saveAfterHandWrite() {
    auto loaded = loadWithRotation();
    loaded->cycle.addItem(QStringLiteral("cs_assault"));
    const QStringList listed = texts(loaded->cycle);
    checkSaveAfterHandWrite(
        *loaded, loaded->mapCycle(),
        [&form = *loaded->form] {
            QTest::mouseClick(&control<QPushButton>(form, "cmdSave"), Qt::LeftButton);
        },
        (listed.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    // A failed check inside checkSaveAfterHandWrite only returns from that helper, so this stops
    // the test before it compares the list.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(texts(loaded->cycle), listed);
}

// Reset refills the rotation list from the file but leaves the combo's typed text and its items
// alone. The combo keeps the names from load, not cs_italy.
void tst_MapCycleEditor::resetReloadsOnlyTheRotation() {
    auto loaded = loadWithRotation();
    Form1& form = *loaded->form;
    QTest::mouseClick(&control<QPushButton>(form, "cmdClear"), Qt::LeftButton);
    loaded->cycle.addItem(QStringLiteral("cs_italy"));
    loaded->startMap.setEditText(QStringLiteral("cs_italy"));

    QTest::mouseClick(&control<QPushButton>(form, "cmdReset"), Qt::LeftButton);

    QCOMPARE(texts(loaded->cycle), rotationNames);
    QCOMPARE(loaded->startMap.currentText(), QStringLiteral("cs_italy"));
    QCOMPARE(comboItems(loaded->startMap), rotationNames);
}

// With nothing selected, Remove leaves all five entries. With row 4 (de_nuke, the last) selected,
// only that entry goes.
void tst_MapCycleEditor::removeTakesTheSelectedEntry() {
    auto loaded = loadWithRotation();
    Form1& form = *loaded->form;
    loaded->cycle.clearSelection();
    QTest::mouseClick(&control<QPushButton>(form, "cmdMapRemove"), Qt::LeftButton);
    QCOMPARE(texts(loaded->cycle), rotationNames);

    loaded->cycle.setCurrentRow(4);
    QTest::mouseClick(&control<QPushButton>(form, "cmdMapRemove"), Qt::LeftButton);
    QCOMPARE(texts(loaded->cycle), rotationNames.mid(0, 4));
}

// The added file has a dot inside its name and is listed in full. The .txt file must never appear.
void tst_MapCycleEditor::mapsListFollowsTheFolder() {
    auto loaded = loadWithRotation();
    QListWidget& maps = loaded->maps;
    const QString folder = loaded->demo.mod(QStringLiteral("maps"));
    QVERIFY(!maps.findItems(QStringLiteral("de_dust.bsp"), Qt::MatchExactly).isEmpty());

    writeFile(folder + QStringLiteral("/fy_pool.day.bsp"), "BSP");
    QVERIFY(QFile::remove(folder + QStringLiteral("/de_dust.bsp")));
    writeFile(folder + QStringLiteral("/readme.txt"), "not a map");

    // QTRY_ polls because the folder watcher reports changes through the event loop.
    QTRY_VERIFY(!maps.findItems(QStringLiteral("fy_pool.day.bsp"), Qt::MatchExactly).isEmpty());
    QTRY_VERIFY(maps.findItems(QStringLiteral("de_dust.bsp"), Qt::MatchExactly).isEmpty());
    QVERIFY(maps.findItems(QStringLiteral("readme.txt"), Qt::MatchExactly).isEmpty());
}

// The window must be shown and exposed because dragWithMouse moves the real pointer over it.
void tst_MapCycleEditor::dragMapFromMapsListAppendsIt() {
    auto loaded = loadWithRotation();
    loaded->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(loaded->form.get()));
    const QList<QListWidgetItem*> found =
        loaded->maps.findItems(QStringLiteral("de_cbble.bsp"), Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    const QPoint from = loaded->maps.visualItemRect(found.first()).center();
    const QPoint onFirstRow = loaded->cycle.visualItemRect(loaded->cycle.item(0)).center();

    // The drop lands on the first row, yet the map is appended at the end without its .bsp
    // extension.
    QVERIFY(dragWithMouse(*loaded->maps.viewport(), from, *loaded->cycle.viewport(), onFirstRow));

    QCOMPARE(texts(loaded->cycle), rotationNames + QStringList{QStringLiteral("de_cbble")});
    // The flag that marks a drag coming from the maps list must be cleared again once the drop is
    // done.
    QCOMPARE(partsOf(*loaded->form).mapCycle.dragFromMaps(), false);
    QCOMPARE(loaded->maps.currentItem()->text(), QStringLiteral("de_cbble.bsp"));
}

void tst_MapCycleEditor::dragEntry_data() {
    // the third entry is dragged with the mouse and dropped on `target`
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("order");
    // r[2] is cs_office, the dragged entry. A plain click only selects it; a drop in the upper
    // half of the first row inserts it before that row; a drop below the last row moves it to the
    // end; a drop on the window background removes it; a drop on a button or on the maps list
    // leaves the order unchanged.
    const QStringList& r = rotationNames;
    QTest::newRow("click without moving") << "own row" << r;
    QTest::newRow("upper half of the first row") << "first row" << QStringList{r[2], r[0], r[1], r[3], r[4]};
    QTest::newRow("below the last row") << "below last" << QStringList{r[0], r[1], r[3], r[4], r[2]};
    QTest::newRow("window background") << "background" << QStringList{r[0], r[1], r[3], r[4]};
    QTest::newRow("a button") << "button" << r;
    QTest::newRow("the maps list") << "maps" << r;
}

void tst_MapCycleEditor::dragEntry() {
    QFETCH(QString, target);
    QFETCH(QStringList, order);
    auto loaded = loadWithRotation();
    Form1& form = *loaded->form;
    loaded->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(loaded->form.get()));
    QListWidget& list = loaded->cycle;
    const QRect third = list.visualItemRect(list.item(2));
    const QRect last = list.visualItemRect(list.item(list.count() - 1));
    // The "below last" point lies one row height under the last row. With 20-pixel rows and the
    // last row ending at y 99, that is y 119, so the viewport must be taller than that.
    QVERIFY2(last.bottom() + last.height() < list.viewport()->height(), "no room below the last row");

    if (target == QStringLiteral("own row")) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(list.currentRow(), 2);
    } else {
        const QWidget* to = list.viewport();
        // The default target point, used for the "below last" row.
        QPoint at = last.bottomLeft() + QPoint(10, last.height());
        if (target == QStringLiteral("first row")) {
            // Two pixels into the first row is inside its upper half, which means "insert before".
            at = list.visualItemRect(list.item(0)).topLeft() + QPoint(10, 2);
        } else if (target == QStringLiteral("background")) {
            // the tab page's margin left of the map cycle frame
            const QWidget& page = control<QWidget>(form, "tabCommandLine");
            const QRect frame = control<QGroupBox>(form, "fraMap").geometry();
            to = &page;
            // Halfway between the tab page's left edge and the frame, at the frame's vertical
            // centre. childAt confirms the point hits the page and not a child widget.
            at = QPoint(frame.left() / 2, frame.center().y());
            QVERIFY2(page.childAt(at) == nullptr, "the tab page has no margin here");
        } else if (target == QStringLiteral("button")) {
            to = &control<QPushButton>(form, "cmdSave");
            at = to->rect().center();
        } else if (target == QStringLiteral("maps")) {
            to = loaded->maps.viewport();
            at = loaded->maps.viewport()->rect().center();
        }
        QVERIFY(dragWithMouse(*list.viewport(), third.center(), *to, at));
    }
    QCOMPARE(texts(list), order);
}

// Forty extra rows make 45 in all, so the list must scroll. After scrolling to the bottom, the top
// visible row has an index above 0.
void tst_MapCycleEditor::dropOnAScrolledListUsesTheGapUnderThePointer() {
    auto loaded = loadWithRotation();
    QListWidget& list = loaded->cycle;
    for (int extra = 0; extra < 40; ++extra)
        list.addItem(QStringLiteral("map%1").arg(extra));
    loaded->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(loaded->form.get()));
    list.scrollToBottom();
    const int topVisible = list.indexAt(QPoint(2, 2)).row();
    QVERIFY2(topVisible > 0, "the list does not scroll");
    const int from = list.count() - 1;
    const QString moved = list.item(from)->text();

    // The last entry (row 44) is dropped two pixels into the top visible row. It must land at that
    // row's index, so the gap is found in list rows, not in viewport pixels.
    QVERIFY(dragWithMouse(*list.viewport(), list.visualItemRect(list.item(from)).center(), *list.viewport(),
                          list.visualItemRect(list.item(topVisible)).topLeft() + QPoint(10, 2)));

    QCOMPARE(list.item(topVisible)->text(), moved);
    QCOMPARE(list.count(), rotationNames.size() + 40);
}

void tst_MapCycleEditor::foreignDataMovesTheSelectedEntryToTheEnd() {
    // Data from another program cannot be dragged from here, so the list gets the real events of
    // such a drag (enter, then drop) with real data and no source inside the launcher.
    auto loaded = loadWithRotation();
    loaded->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(loaded->form.get()));
    QListWidget& list = loaded->cycle;
    list.setCurrentRow(1);
    // Plain text with no source widget. The drop does not insert de_train; it moves the selected
    // entry.
    QMimeData data;
    data.setText(QStringLiteral("de_train"));
    const QPoint onFirstRow = list.visualItemRect(list.item(0)).center();
    QDragEnterEvent enter(onFirstRow, Qt::CopyAction, &data, Qt::LeftButton, {});
    QDropEvent drop(onFirstRow, Qt::CopyAction, &data, Qt::LeftButton, {});

    // Sent straight to the viewport. The enter event must be accepted, or the drop that follows
    // would not be delivered in a real drag.
    QCoreApplication::sendEvent(list.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCoreApplication::sendEvent(list.viewport(), &drop);

    QVERIFY(drop.isAccepted());
    const QStringList& r = rotationNames;
    // Row 1 (de_aztec) goes to the end, even though the drop point is on the first row.
    QCOMPARE(texts(list), (QStringList{r[0], r[2], r[3], r[4], r[1]}));
}

void tst_MapCycleEditor::enterOnAMapAppendsIt() {
    // the keyboard's way of dragging a map over
    auto loaded = loadWithRotation();
    loaded->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(loaded->form.get()));
    const QList<QListWidgetItem*> found =
        loaded->maps.findItems(QStringLiteral("cs_italy.bsp"), Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    // The maps list needs focus for the Return key to reach it.
    loaded->maps.setFocus();
    loaded->maps.setCurrentItem(found.first());

    QTest::keyClick(&loaded->maps, Qt::Key_Return);

    // The map is appended without its .bsp extension, just as with a drag.
    QCOMPARE(texts(loaded->cycle), rotationNames + QStringList{QStringLiteral("cs_italy")});
}

QTEST_MAIN(tst_MapCycleEditor)
#include "tst_MapCycleEditor.moc"
