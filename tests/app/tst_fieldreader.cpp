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

    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("one line CR LF") << "cstrike\r\n" << QStringList{"cstrike"};
    QTest::newRow("LF only") << "a\nb\n" << QStringList{"a", "b"};
    QTest::newRow("CR only") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("no final newline") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("comma splits") << "cstrike,valve\r\n" << QStringList{"cstrike", "valve"};
    QTest::newRow("leading blanks skipped, trailing kept") << "  a  ,\tb \r\n" << QStringList{"a  ", "b "};
    QTest::newRow("empty line gives empty field") << "a\r\n\r\nb\r\n" << QStringList{"a", "", "b"};
    QTest::newRow("comma at end of line") << "a,\r\nb" << QStringList{"a", "", "b"};
    QTest::newRow("comma at end of text") << "a," << QStringList{"a", ""};
    QTest::newRow("quoted keeps commas") << "\"C:\\a,b\",\"\"\r\n" << QStringList{"C:\\a,b", ""};
    QTest::newRow("quoted keeps blanks") << "\"  x  \"\r\n" << QStringList{"  x  "};
    QTest::newRow("text after closing quote ignored") << "\"a\"junk,b\r\n" << QStringList{"a", "b"};
    QTest::newRow("unclosed quote ends at line end") << "\"abc\r\nd" << QStringList{"abc", "d"};
    QTest::newRow("quote inside unquoted field kept") << "say \"hi\"\r\n" << QStringList{"say \"hi\""};
    QTest::newRow("blank line of spaces") << "   \r\nx" << QStringList{"", "x"};
}

void FieldReaderTest::fields() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(readFields(text), expected);
}

QTEST_APPLESS_MAIN(FieldReaderTest)
#include "tst_fieldreader.moc"
