// The file rules of the map cycle and MOTD editors and the drop-gap arithmetic, without a window.
#include "core/editors/DropGap.h"
#include "core/editors/MapCycleFile.h"
#include "core/editors/MotdFile.h"

#include <QTest>

using namespace tw;

namespace {
// motdEntries and isTrailerLine take this address; several trailer rows below are built from its
// leading characters.
const QString web = QStringLiteral("http://tarnwick.example.org");
}

// Each _data slot adds rows that are consumed by the test slot of the same name.
class tst_EditorFiles : public QObject {
    Q_OBJECT
private slots:
    void mapCycleNames_data();
    void mapCycleNames();
    void mapNameOfFile_data();
    void mapNameOfFile();
    void motdEntries_data();
    void motdEntries();
    void isTrailerLine_data();
    void isTrailerLine();
    void trailerEndsWithTheWebAddress();
    void dropGap_data();
    void dropGap();
    void moveIntoGap_data();
    void moveIntoGap();
};

void tst_EditorFiles::mapCycleNames_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one per line") << QStringLiteral("de_dust\r\ncs_italy\r\n")
                                  << QStringList{QStringLiteral("de_dust"), QStringLiteral("cs_italy")};
    QTest::newRow("no final newline") << QStringLiteral("de_dust\r\ncs_italy")
                                      << QStringList{QStringLiteral("de_dust"), QStringLiteral("cs_italy")};
    QTest::newRow("commas split a line")
        << "de_dust, cs_italy,de_nuke\r\n"
        << QStringList{QStringLiteral("de_dust"), QStringLiteral("cs_italy"), QStringLiteral("de_nuke")};
    // Quotes protect a comma, so "a,b" stays one name, and the quote marks themselves are removed.
    QTest::newRow("quotes are dropped") << QStringLiteral("\"de_dust\"\r\n\"a,b\"\r\n")
                                        << QStringList{QStringLiteral("de_dust"), QStringLiteral("a,b")};
    // A blank line between names gives an empty name, while an empty text gives no names at all.
    QTest::newRow("blank line gives an empty name")
        << "de_dust\r\n\r\ncs_italy\r\n"
        << QStringList{QStringLiteral("de_dust"), QStringLiteral(""), QStringLiteral("cs_italy")};
    QTest::newRow("bare line feeds") << QStringLiteral("de_dust\ncs_italy\n")
                                     << QStringList{QStringLiteral("de_dust"), QStringLiteral("cs_italy")};
    QTest::newRow("empty file") << "" << QStringList{};
}

void tst_EditorFiles::mapCycleNames() {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QCOMPARE(tw::mapCycleNames(text), names);
}

void tst_EditorFiles::mapNameOfFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::newRow("one dot") << "de_dust.bsp"
                             << "de_dust";
    // The name ends at the first dot, so "de_dust.v2.final.bsp" gives "de_dust"; case is kept, and
    // a name with no dot is returned unchanged.
    QTest::newRow("several dots") << "de_dust.v2.final.bsp"
                                  << "de_dust";
    QTest::newRow("upper-case extension") << "CS_ITALY.BSP"
                                          << "CS_ITALY";
    QTest::newRow("no dot") << "de_nuke"
                            << "de_nuke";
}

void tst_EditorFiles::mapNameOfFile() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QCOMPARE(tw::mapNameOfFile(file), name);
}

void tst_EditorFiles::motdEntries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    // Unlike map cycle lines, MOTD lines are kept whole: commas, leading spaces and quotes all
    // survive.
    QTest::newRow("lines kept whole")
        << "Hello, world\r\n  indented\r\n\"quoted\"\r\n"
        << QStringList{QStringLiteral("Hello, world"), QStringLiteral("  indented"),
                       QStringLiteral("\"quoted\"")};
    // The trailer lines built from `web` are removed, leaving only the operator's own text.
    QTest::newRow("trailer dropped") << QStringLiteral(
                                            "Welcome\r\n*****\r\nServer is Maintained by Tarnwick\r\n") +
                                            web + QStringLiteral("\r\n")
                                     << QStringList{QStringLiteral("Welcome")};
    QTest::newRow("no final newline")
        << QStringLiteral("one\r\ntwo") << QStringList{QStringLiteral("one"), QStringLiteral("two")};
    QTest::newRow("blank line kept") << QStringLiteral("one\r\n\r\ntwo\r\n")
                                     << QStringList{QStringLiteral("one"), QStringLiteral(""),
                                                    QStringLiteral("two")};
    QTest::newRow("bare line feeds") << QStringLiteral("one\ntwo\n")
                                     << QStringList{QStringLiteral("one"), QStringLiteral("two")};
    QTest::newRow("empty file") << "" << QStringList{};
}

void tst_EditorFiles::motdEntries() {
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QCOMPARE(tw::motdEntries(text, web), entries);
}

void tst_EditorFiles::isTrailerLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("trailer");
    QTest::newRow("stars") << "*****" << true;
    // The star line must be exactly five stars; six are not part of the trailer.
    QTest::newRow("more stars") << "******" << false;
    // Any maintainer name counts, but the rows expect the line to begin with the exact,
    // case-sensitive "Server is Maintained by".
    QTest::newRow("maintainer line") << "Server is Maintained by Tarnwick" << true;
    QTest::newRow("someone else maintains") << "Server is Maintained by Alice" << true;
    QTest::newRow("Maintained elsewhere") << "Maintained by Alice" << false;
    QTest::newRow("lower-case maintained") << "Server is maintained by Alice" << false;
    QTest::newRow("web address") << web << true;
    // A line counts as the address when it shares the first 11 characters of `web`; sharing only
    // the first 10 is not enough, and a different host fails.
    QTest::newRow("begins like the web address") << web.left(11) + QStringLiteral("other") << true;
    QTest::newRow("short start of the web address") << web.left(10) << false;
    QTest::newRow("other address") << "http://other.example.org" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_EditorFiles::isTrailerLine() {
    QFETCH(QString, line);
    QFETCH(bool, trailer);
    QCOMPARE(tw::isTrailerLine(line, web), trailer);
}

void tst_EditorFiles::trailerEndsWithTheWebAddress() {
    // motdTrailer must give three lines ending with the address, and isTrailerLine must accept
    // each of them, so that a trailer written on save is dropped again on the next read.
    const QStringList trailer = motdTrailer(web);
    QCOMPARE(trailer,
             (QStringList{QStringLiteral("*****"), QStringLiteral("Server is Maintained by Tarnwick"), web}));
    for (const QString& line : trailer)
        QVERIFY2(tw::isTrailerLine(line, web), qPrintable(line));
}

void tst_EditorFiles::dropGap_data() {
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("rowHeight");
    QTest::addColumn<int>("gap");
    // The gap is y / rowHeight rounded to the nearest integer, with ties going to even: 7/16 =
    // 0.44 → 0, 9/16 = 0.56 → 1, 8/16 = 0.5 → 0, 24/16 = 1.5 → 2, 400/16 = 25, and -5/16 → 0.
    QTest::newRow("top") << 0.0 << 16.0 << 0;
    QTest::newRow("upper half of the first row") << 7.0 << 16.0 << 0;
    QTest::newRow("lower half of the first row") << 9.0 << 16.0 << 1;
    QTest::newRow("half rounds down to even") << 8.0 << 16.0 << 0;
    QTest::newRow("half rounds up to even") << 24.0 << 16.0 << 2;
    QTest::newRow("far below") << 400.0 << 16.0 << 25;
    QTest::newRow("above the list") << -5.0 << 16.0 << 0;
}

void tst_EditorFiles::dropGap() {
    QFETCH(double, y);
    QFETCH(double, rowHeight);
    QFETCH(int, gap);
    QCOMPARE(tw::dropGap(y, rowHeight), gap);
}

void tst_EditorFiles::moveIntoGap_data() {
    // five rows of 20 pixels; the entry at `from` is dropped at height `y`
    QTest::addColumn<int>("from");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("order");
    // With 20-pixel rows, 45 gives 2.25 → gap 2 and 55 gives 2.75 → gap 3. Both gaps touch row 2,
    // so the order stays.
    QTest::newRow("click, upper half of its own row") << 2 << 45.0 << "a b c d e";
    QTest::newRow("click, lower half of its own row") << 2 << 55.0 << "a b c d e";
    QTest::newRow("third onto the first row's upper half") << 2 << 5.0 << "c a b d e";
    // 130 / 20 = 6.5 rounds to the even 6, which lies beyond the five rows, and the entry ends up
    // last, the same as gap 5 from y = 100.
    QTest::newRow("third below the last row") << 2 << 130.0 << "a b d e c";
    QTest::newRow("third into the last gap") << 2 << 100.0 << "a b d e c";
    // 80 gives gap 4, between d and e; once a leaves index 0, it lands at index 3.
    QTest::newRow("first between the fourth and fifth") << 0 << 80.0 << "b c d a e";
    // 25 / 20 = 1.25 gives gap 1, so e moves up to index 1.
    QTest::newRow("last onto the second row") << 4 << 25.0 << "a e b c d";
}

void tst_EditorFiles::moveIntoGap() {
    QFETCH(int, from);
    QFETCH(double, y);
    QFETCH(QString, order);
    QStringList rows{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                     QStringLiteral("e")};
    // QList::move takes the index after removal, and the rows expect rowAfterMove to give the gap
    // when it is at or above `from`, gap − 1 when it is below, and index 4 for a gap past the end.
    // For example, from 0 with gap 4 gives move(0, 3); from 2 with gap 6 gives move(2, 4).
    rows.move(from, rowAfterMove(from, tw::dropGap(y, 20.0), static_cast<int>(rows.size())));
    QCOMPARE(rows.join(QLatin1Char(' ')), order);
}

// The tests call only pure functions and open no window, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(tst_EditorFiles)
#include "tst_EditorFiles.moc"
