// The MOTD editor on a real main window: typing lines, Save with the trailer, Reset, failed saves.
#include "BuildConfig.h"
#include "EditorTestSupport.h"
#include "gui/window/LauncherState.h"
#include "ui_Form1.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace tw;
using namespace tw::test;

namespace {
QByteArray crlfLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

QStringList trailer() {
    return {"*****", "Server is Maintained by Tarnwick", QString::fromUtf8(build::webSite)};
}

void typeLine(Ui::Form1& ui, const QString& line) {
    ui.txtMotdAdd->clear();
    QTest::keyClicks(ui.txtMotdAdd, line);
    QTest::mouseClick(ui.Command1, Qt::LeftButton);
}
} // namespace

class tst_MotdEditor : public QObject {
    Q_OBJECT
private slots:
    void loadShowsTheMessageWithoutTrailer();
    void saveThenResetGivesTheLinesBackAsTyped();
    void addTakesAnyTextButAnEmptyOne();
    void removeTakesTheSelectedLine();
    void saveWithAnEmptyListWritesNothing();
    void failedSaveKeepsFileAndList_data();
    void failedSaveKeepsFileAndList();
    void resetOfAMissingFileIsReported();
};

void tst_MotdEditor::loadShowsTheMessageWithoutTrailer() {
    const QStringList message{"Welcome, traveller", "  no camping", "Server is Maintained by Someone"};
    LoadedForm loaded([&message](const DemoCopy& demo) {
        writeFile(demo.mod(QStringLiteral("motd.txt")), crlfLines(message + trailer()));
    });
    QCOMPARE(texts(*loaded.ui().lstMotd), message.mid(0, 2));
}

void tst_MotdEditor::saveThenResetGivesTheLinesBackAsTyped() {
    LoadedForm loaded;
    Ui::Form1& ui = loaded.ui();
    QTest::mouseClick(ui.cmdMotdClear, Qt::LeftButton);
    const QStringList typed{"Hello, and welcome", "   indented, with commas, too", "\"quoted, text\"",
                            "rules: 1,2,3"};
    for (const QString& line : typed)
        typeLine(ui, line);
    QCOMPARE(ui.txtMotdAdd->text(), QString());

    QTest::mouseClick(ui.cmdMotdSave, Qt::LeftButton);
    QCOMPARE(readFile(loaded.demo.mod(QStringLiteral("motd.txt"))), crlfLines(typed + trailer()));

    QTest::mouseClick(ui.cmdMotdClear, Qt::LeftButton);
    QTest::mouseClick(ui.cmdMotdReset, Qt::LeftButton);
    QCOMPARE(texts(*ui.lstMotd), typed);

    // saving what Reset brought back writes the same bytes again
    const QByteArray first = readFile(loaded.demo.mod(QStringLiteral("motd.txt")));
    QTest::mouseClick(ui.cmdMotdSave, Qt::LeftButton);
    QCOMPARE(readFile(loaded.demo.mod(QStringLiteral("motd.txt"))), first);
}

void tst_MotdEditor::addTakesAnyTextButAnEmptyOne() {
    LoadedForm loaded;
    Ui::Form1& ui = loaded.ui();
    const QStringList before = texts(*ui.lstMotd);
    typeLine(ui, QString());
    QCOMPARE(texts(*ui.lstMotd), before);
    typeLine(ui, QStringLiteral("   "));
    QCOMPARE(texts(*ui.lstMotd), before + QStringList{"   "});
}

void tst_MotdEditor::removeTakesTheSelectedLine() {
    LoadedForm loaded;
    Ui::Form1& ui = loaded.ui();
    typeLine(ui, QStringLiteral("first"));
    typeLine(ui, QStringLiteral("second"));
    const QStringList before = texts(*ui.lstMotd);
    ui.lstMotd->clearSelection();
    QTest::mouseClick(ui.cmdMotdRemove, Qt::LeftButton);
    QCOMPARE(texts(*ui.lstMotd), before);

    ui.lstMotd->setCurrentRow(static_cast<int>(before.size()) - 2);
    QTest::mouseClick(ui.cmdMotdRemove, Qt::LeftButton);
    QCOMPARE(texts(*ui.lstMotd), before.mid(0, before.size() - 2) + QStringList{"second"});
}

void tst_MotdEditor::saveWithAnEmptyListWritesNothing() {
    LoadedForm loaded;
    const QByteArray before = readFile(loaded.demo.mod(QStringLiteral("motd.txt")));
    QTest::mouseClick(loaded.ui().cmdMotdClear, Qt::LeftButton);
    QTest::mouseClick(loaded.ui().cmdMotdSave, Qt::LeftButton);
    QCOMPARE(readFile(loaded.demo.mod(QStringLiteral("motd.txt"))), before);
}

void tst_MotdEditor::failedSaveKeepsFileAndList_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("missing mod folder") << "missing";
}

void tst_MotdEditor::failedSaveKeepsFileAndList() {
    QFETCH(QString, failure);
    LoadedForm loaded;
    Ui::Form1& ui = loaded.ui();
    LauncherState& state = loaded.form->state();
    const QString motd = loaded.demo.mod(QStringLiteral("motd.txt"));
    const QByteArray before = readFile(motd);
    if (failure == "read-only")
        QVERIFY(makeReadOnly(motd));
    else
        state.HalfLifePath = loaded.demo.root() + QStringLiteral("/gone");
    const QString target = QDir::toNativeSeparators(state.HalfLifePath + QLatin1Char('/') + state.ModFolder +
                                                    QStringLiteral("/motd.txt"));
    typeLine(ui, QStringLiteral("not saved"));
    const QStringList listed = texts(*ui.lstMotd);
    const auto messagesBefore = loaded.prompts.messages.size();

    QTest::mouseClick(ui.cmdMotdSave, Qt::LeftButton);

    QCOMPARE(readFile(motd), before);
    QCOMPARE(texts(*ui.lstMotd), listed);
    QCOMPARE(loaded.prompts.messages.size(), messagesBefore + 1);
    QVERIFY2(loaded.prompts.messages.back().text.contains(target),
             qPrintable(loaded.prompts.messages.back().text));
    QCOMPARE(QDir(loaded.demo.mod()).entryList({"*motd*"}, QDir::Files), QStringList{"motd.txt"});
}

void tst_MotdEditor::resetOfAMissingFileIsReported() {
    LoadedForm loaded;
    const QString motd = loaded.demo.mod(QStringLiteral("motd.txt"));
    QVERIFY(QFile::remove(motd));
    const auto messagesBefore = loaded.prompts.messages.size();

    QTest::mouseClick(loaded.ui().cmdMotdReset, Qt::LeftButton);

    QCOMPARE(loaded.ui().lstMotd->count(), 0);
    QCOMPARE(loaded.prompts.messages.size(), messagesBefore + 1);
    QVERIFY(loaded.prompts.messages.back().text.contains(QDir::toNativeSeparators(motd)));
}

QTEST_MAIN(tst_MotdEditor)
#include "tst_MotdEditor.moc"
