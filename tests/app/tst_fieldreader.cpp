/*
 * Checks readFields, which turns text into one flat list of fields: lines end at CR LF, LF or CR,
 * commas split fields, leading blanks are skipped but trailing ones kept, and a field that opens
 * with a quote keeps commas and blanks up to its closing quote or the end of the line. Each data
 * row pairs one text with the whole list it must give, and the single test slot compares the two.
 */
#include "core/text/FieldReader.h"

#include <QTest>

using tw::readFields;

class FieldReaderTest : public QObject {
    Q_OBJECT
private slots:
    void fields_data();
    void fields();
};

void FieldReaderTest::fields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Empty text gives no fields at all, while an empty line inside text gives one empty field.
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("one line CR LF") << QStringLiteral("cstrike\r\n")
                                    << QStringList{QStringLiteral("cstrike")};
    QTest::newRow("LF only") << QStringLiteral("a\nb\n")
                             << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("CR only") << QStringLiteral("a\rb")
                             << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("no final newline")
        << QStringLiteral("a\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("comma splits") << QStringLiteral("cstrike,valve\r\n")
                                  << QStringList{QStringLiteral("cstrike"), QStringLiteral("valve")};
    QTest::newRow("leading blanks skipped, trailing kept")
        << QStringLiteral("  a  ,\tb \r\n") << QStringList{QStringLiteral("a  "), QStringLiteral("b ")};
    QTest::newRow("empty line gives empty field")
        << QStringLiteral("a\r\n\r\nb\r\n")
        << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
    // A trailing comma ends the line with an empty field: "a,\r\nb" gives a, "" and b.
    QTest::newRow("comma at end of line")
        << QStringLiteral("a,\r\nb")
        << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
    QTest::newRow("comma at end of text")
        << QStringLiteral("a,") << QStringList{QStringLiteral("a"), QStringLiteral("")};
    QTest::newRow("quoted keeps commas") << QStringLiteral("\"C:\\a,b\",\"\"\r\n")
                                         << QStringList{QStringLiteral("C:\\a,b"), QStringLiteral("")};
    QTest::newRow("quoted keeps blanks")
        << QStringLiteral("\"  x  \"\r\n") << QStringList{QStringLiteral("  x  ")};
    // Anything between the closing quote and the next comma is dropped: "a"junk,b gives a and b.
    QTest::newRow("text after closing quote ignored")
        << QStringLiteral("\"a\"junk,b\r\n") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("unclosed quote ends at line end")
        << QStringLiteral("\"abc\r\nd") << QStringList{QStringLiteral("abc"), QStringLiteral("d")};
    // A quote that does not open the field is an ordinary character and stays in the text.
    QTest::newRow("quote inside unquoted field kept")
        << QStringLiteral("say \"hi\"\r\n") << QStringList{QStringLiteral("say \"hi\"")};
    // Skipping the leading blanks leaves nothing, so a line of spaces still gives one empty field.
    QTest::newRow("blank line of spaces")
        << QStringLiteral("   \r\nx") << QStringList{QStringLiteral(""), QStringLiteral("x")};
}

void FieldReaderTest::fields() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(readFields(text), expected);
}

// These tests need no application object, only strings.
QTEST_APPLESS_MAIN(FieldReaderTest)
#include "tst_fieldreader.moc"
