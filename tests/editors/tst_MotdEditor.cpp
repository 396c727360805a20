// The MOTD editor on a real main window: typing lines, Save with the trailer, Reset, failed saves.
#include "BuildConfig.h"
#include "EditorTestSupport.h"
#include "core/session/LauncherSession.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace tw;
using namespace tw::test;

namespace {
// Every line, including the last, ends with CRLF. For example, {"a", "b"} gives "a\r\nb\r\n".
QByteArray crlfLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// The three lines that Save appends after the message.
QStringList trailer() {
    return {QStringLiteral("*****"), QStringLiteral("Server is Maintained by Tarnwick"),
            QString::fromUtf8(build::webSite)};
}

// The entry is cleared first so leftover text is not joined to the new line. The line is typed key
// by key and then added with Command1.
void typeLine(Form1& form, const QString& line) {
    QLineEdit& entry = control<QLineEdit>(form, "txtMotdAdd");
    entry.clear();
    QTest::keyClicks(&entry, line);
    QTest::mouseClick(&control<QPushButton>(form, "Command1"), Qt::LeftButton);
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
    void saveAfterHandWrite_data();
    void saveAfterHandWrite();
    void resetOfAMissingFileIsReported();
};

void tst_MotdEditor::loadShowsTheMessageWithoutTrailer() {
    // The file holds these three lines followed by the trailer. The list is expected to show only
    // the first two, so the third line, which starts like the trailer's middle line, is hidden
    // along with the trailer.
    const QStringList message{QStringLiteral("Welcome, traveller"), QStringLiteral("  no camping"),
                              QStringLiteral("Server is Maintained by Someone")};
    LoadedForm loaded([&message](const DemoCopy& demo) {
        writeFile(demo.mod(QStringLiteral("motd.txt")), crlfLines(message + trailer()));
    });
    QCOMPARE(texts(control<QListWidget>(*loaded.form, "lstMotd")), message.mid(0, 2));
}

// The lines carry leading spaces, commas and quotes, and each must come back unchanged after Save
// and Reset.
void tst_MotdEditor::saveThenResetGivesTheLinesBackAsTyped() {
    LoadedForm loaded;
    Form1& form = *loaded.form;
    QListWidget& lines = control<QListWidget>(form, "lstMotd");
    QTest::mouseClick(&control<QPushButton>(form, "cmdMotdClear"), Qt::LeftButton);
    const QStringList typed{QStringLiteral("Hello, and welcome"),
                            QStringLiteral("   indented, with commas, too"),
                            QStringLiteral("\"quoted, text\""), QStringLiteral("rules: 1,2,3")};
    for (const QString& line : typed)
        typeLine(form, line);
    // Adding a line clears the entry.
    QCOMPARE(control<QLineEdit>(form, "txtMotdAdd").text(), QString());

    QTest::mouseClick(&control<QPushButton>(form, "cmdMotdSave"), Qt::LeftButton);
    QCOMPARE(readFile(loaded.demo.mod(QStringLiteral("motd.txt"))), crlfLines(typed + trailer()));

    QTest::mouseClick(&control<QPushButton>(form, "cmdMotdClear"), Qt::LeftButton);
    QTest::mouseClick(&control<QPushButton>(form, "cmdMotdReset"), Qt::LeftButton);
    QCOMPARE(texts(lines), typed);

    // saving what Reset brought back writes the same bytes again
    const QByteArray first = readFile(loaded.demo.mod(QStringLiteral("motd.txt")));
    // Reset does not bring the trailer back into the list, so a second Save writes one trailer,
    // not two.
    QTest::mouseClick(&control<QPushButton>(form, "cmdMotdSave"), Qt::LeftButton);
    QCOMPARE(readFile(loaded.demo.mod(QStringLiteral("motd.txt"))), first);
}

// Empty text adds nothing, but three spaces are accepted as a line.
void tst_MotdEditor::addTakesAnyTextButAnEmptyOne() {
    LoadedForm loaded;
    Form1& form = *loaded.form;
    QListWidget& lines = control<QListWidget>(form, "lstMotd");
    const QStringList before = texts(lines);
    typeLine(form, QString());
    QCOMPARE(texts(lines), before);
    typeLine(form, QStringLiteral("   "));
    QCOMPARE(texts(lines), before + QStringList{QStringLiteral("   ")});
}

// The list starts with the demo copy's lines, so rows are counted from its end.
void tst_MotdEditor::removeTakesTheSelectedLine() {
    LoadedForm loaded;
    Form1& form = *loaded.form;
    QListWidget& lines = control<QListWidget>(form, "lstMotd");
    typeLine(form, QStringLiteral("first"));
    typeLine(form, QStringLiteral("second"));
    const QStringList before = texts(lines);
    lines.clearSelection();
    QTest::mouseClick(&control<QPushButton>(form, "cmdMotdRemove"), Qt::LeftButton);
    QCOMPARE(texts(lines), before);

    // Selects "first", the second-to-last row, and only that row is removed.
    lines.setCurrentRow(static_cast<int>(before.size()) - 2);
    QTest::mouseClick(&control<QPushButton>(form, "cmdMotdRemove"), Qt::LeftButton);
    QCOMPARE(texts(lines), before.mid(0, before.size() - 2) + QStringList{QStringLiteral("second")});
}

// An empty list leaves motd.txt byte for byte as it was.
void tst_MotdEditor::saveWithAnEmptyListWritesNothing() {
    LoadedForm loaded;
    const QByteArray before = readFile(loaded.demo.mod(QStringLiteral("motd.txt")));
    QTest::mouseClick(&control<QPushButton>(*loaded.form, "cmdMotdClear"), Qt::LeftButton);
    QTest::mouseClick(&control<QPushButton>(*loaded.form, "cmdMotdSave"), Qt::LeftButton);
    QCOMPARE(readFile(loaded.demo.mod(QStringLiteral("motd.txt"))), before);
}

// Unlike the map cycle test, there is no row for an empty Half-Life path.
void tst_MotdEditor::failedSaveKeepsFileAndList_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("missing mod folder") << "missing";
}

// After the failure, the file is unchanged, the unsaved line stays in the list, exactly one
// message names the target, and no extra motd file is left in the mod folder.
void tst_MotdEditor::failedSaveKeepsFileAndList() {
    QFETCH(QString, failure);
    LoadedForm loaded;
    Form1& form = *loaded.form;
    QListWidget& lines = control<QListWidget>(form, "lstMotd");
    LauncherSession& session = partsOf(*loaded.form).session;
    const QString motd = loaded.demo.mod(QStringLiteral("motd.txt"));
    const QByteArray before = readFile(motd);
    if (failure == QStringLiteral("read-only"))
        QVERIFY(makeReadOnly(motd));
    else
        session.setHalfLifePath(loaded.demo.root() + QStringLiteral("/gone"));
    // Built after the path has been changed, so it names the file the save tried to write.
    const QString target = QDir::toNativeSeparators(session.halfLifePath() + QLatin1Char('/') +
                                                    session.modFolder() + QStringLiteral("/motd.txt"));
    typeLine(form, QStringLiteral("not saved"));
    const QStringList listed = texts(lines);
    const auto messagesBefore = loaded.prompts.messages.size();

    QTest::mouseClick(&control<QPushButton>(form, "cmdMotdSave"), Qt::LeftButton);

    QCOMPARE(readFile(motd), before);
    QCOMPARE(texts(lines), listed);
    QCOMPARE(loaded.prompts.messages.size(), messagesBefore + 1);
    QVERIFY2(loaded.prompts.messages.back().text.contains(target),
             qPrintable(loaded.prompts.messages.back().text));
    QCOMPARE(QDir(loaded.demo.mod()).entryList({QStringLiteral("*motd*")}, QDir::Files),
             QStringList{QStringLiteral("motd.txt")});
}

void tst_MotdEditor::saveAfterHandWrite_data() {
    addHandWriteRows();
}

// The expected bytes are all listed lines followed by the trailer, each ending with CRLF.
void tst_MotdEditor::saveAfterHandWrite() {
    const QStringList message{QStringLiteral("Welcome, traveller")};
    LoadedForm loaded([&message](const DemoCopy& demo) {
        writeFile(demo.mod(QStringLiteral("motd.txt")), crlfLines(message + trailer()));
    });
    typeLine(*loaded.form, QStringLiteral("no camping"));
    const QStringList listed = texts(control<QListWidget>(*loaded.form, "lstMotd"));
    checkSaveAfterHandWrite(
        loaded, loaded.demo.mod(QStringLiteral("motd.txt")),
        [&form = *loaded.form] {
            QTest::mouseClick(&control<QPushButton>(form, "cmdMotdSave"), Qt::LeftButton);
        },
        crlfLines(listed + trailer()));
    // A failed check inside the helper only returns from it, so this stops before the list is
    // compared.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(texts(control<QListWidget>(*loaded.form, "lstMotd")), listed);
}

// With motd.txt deleted, Reset empties the list and reports one message containing the file's
// native path.
void tst_MotdEditor::resetOfAMissingFileIsReported() {
    LoadedForm loaded;
    const QString motd = loaded.demo.mod(QStringLiteral("motd.txt"));
    QVERIFY(QFile::remove(motd));
    const auto messagesBefore = loaded.prompts.messages.size();

    QTest::mouseClick(&control<QPushButton>(*loaded.form, "cmdMotdReset"), Qt::LeftButton);

    QCOMPARE(control<QListWidget>(*loaded.form, "lstMotd").count(), 0);
    QCOMPARE(loaded.prompts.messages.size(), messagesBefore + 1);
    QVERIFY(loaded.prompts.messages.back().text.contains(QDir::toNativeSeparators(motd)));
}

QTEST_MAIN(tst_MotdEditor)
#include "tst_MotdEditor.moc"
