// Reading server.cfg line by line, lenient numbers, and the write-read round trip.
#include "ServerCfgFixture.h"
#include "TestSupport.h"
#include "core/files/TextFile.h"
#include "core/servercfg/LenientNumber.h"
#include "core/servercfg/ServerCfgWriter.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tw;

namespace {

// The last value the reading gave `field`, or an invalid QVariant when it gave none.
QVariant lastValueOf(const ServerCfgReading& reading, const QString& field) {
    // Later updates to the same field overwrite earlier ones, so the last one wins. Each int or
    // QString alternative becomes a QVariant of that type.
    QVariant value;
    for (const FieldUpdate& update : reading.updates) {
        if (update.field == field)
            value = std::visit([](const auto& v) { return QVariant::fromValue(v); }, update.value);
    }
    return value;
}

} // namespace

class ServerCfgReaderTest : public QObject {
    Q_OBJECT

private slots:
    void wholeNumbers_data();
    void wholeNumbers();
    void lineValues_data();
    void lineValues();
    void foreignFirstLineGivesNothing();
    void roundTripIsAFixedPoint();
};

void ServerCfgReaderTest::wholeNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected"); // invalid: outside the 16-bit range

    const auto row = [](const char* text, const QVariant& expected) {
        QTest::newRow(text) << QString::fromLatin1(text) << expected;
    };
    // Blanks are ignored anywhere, and halves round to even: 1.5 and 2.5 both give 2, -2.5 gives
    // -2, and .5 gives 0.
    row(" 1", 1);
    row("1 2", 12); // blanks inside are ignored
    row("\t- 1", -1);
    row("+2", 2);
    row("1.5", 2);
    row("2.5", 2);
    row("-2.5", -2);
    row(".5", 0);
    // Reading stops at the first character that cannot continue the number: "1e" gives 1 and "3x"
    // gives 3. A leading non-number gives 0, and so does empty text.
    row("1e1", 10);
    row("1e", 1);
    row("3x", 3);
    row("x3", 0);
    row("", 0);
    row("32767", 32767);
    row("-32768", -32768);
    // 32767.5 rounds to even, to 32768, which lies outside the 16-bit range. 1e400 overflows,
    // while 1e-400 underflows to 0.
    row("32767.5", QVariant());
    row("-32769", QVariant());
    row("1e400", QVariant());
    row("1e-400", 0);
}

void ServerCfgReaderTest::wholeNumbers() {
    QFETCH(QString, text);
    QFETCH(QVariant, expected);

    // An empty optional means out of range. The QVariant column marks that case as invalid.
    const std::optional<int> number = wholeNumber16(text);

    QCOMPARE(number.has_value(), expected.isValid());
    if (number)
        QCOMPARE(*number, expected.toInt());
}

void ServerCfgReaderTest::lineValues_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected"); // invalid: the line gives the field no value
    QTest::addColumn<int>("failure");       // FailureKind, or 0

    // The default FailureKind{} has the value 0, which the failure column treats as "no failure".
    const auto row = [](const char* name, int line, const char* text, const char* field,
                        const QVariant& expected, FailureKind failure = {}) {
        QTest::newRow(name) << line << QString::fromUtf8(text) << QString::fromLatin1(field) << expected
                            << static_cast<int>(failure);
    };
    // A text field takes everything after the first blank, with leading blanks skipped. A line
    // with no blank is taken whole, and the value keeps its own inner and trailing blanks.
    row("number text", 28, "mp_decals 300", "decals", QStringLiteral("300"));
    row("text line without a blank", 28, "mp_decals", "decals", QStringLiteral("mp_decals"));
    row("blanks before a line", 28, "  mp_decals 300", "decals", QStringLiteral("300"));
    row("value keeps its blanks", 5, "mp_roundtime  5 ", "roundTime", QStringLiteral(" 5 "));
    row("check box checked", 11, "mp_friendlyfire 1", "friendlyFire", 1);
    row("check box grayed", 11, "mp_friendlyfire 2", "friendlyFire", 2);
    // Check box values must lie in 0..2. 0.5 rounds to even, to 0.
    row("check box half to even", 11, "mp_friendlyfire 0.5", "friendlyFire", 0);
    row("check box after two blanks", 43, "mp_forcechasecam  1", "forceChaseCam", 1);
    row("check box number 3", 11, "mp_friendlyfire 3", "friendlyFire", QVariant(),
        FailureKind::NumberOutOfRange);
    row("huge number", 13, "sv_allowdownload 40000", "allowDownload", QVariant(),
        FailureKind::NumberOutOfRange);
    // Without a blank, the whole line is read as a number. It starts with a letter, so it gives 0.
    row("chase camera minus one without blank", 21, "mp_chasecam-1", "chaseCamMode", 0);
    row("chase camera minus one after blank", 21, "mp_chasecam -1", "chaseCamMode", -1);
    row("chase camera 3", 21, "mp_chasecam 3", "chaseCamMode", QVariant(), FailureKind::NumberOutOfRange);
    row("server name with comma", 2, "hostname \"a, b\"", "serverName", QStringLiteral("a, b"));
    row("server name with quotes", 2, "hostname \"\"q\"\"", "serverName", QStringLiteral("\"q\""));
    // The server name drops the first and last characters after the blank. With no blank at all,
    // "hostname" becomes "ostnam".
    row("server name without blank", 2, "hostname", "serverName", QStringLiteral("ostnam"));
    row("line 2 too short", 2, "hostname \"", "serverName", QVariant(), FailureKind::ReadPastEnd);
    row("password without blank", 10, "//rcon_password", "rconPassword", QVariant());
    // The first of three blanks is the separator, so two blanks remain as the password.
    row("two-space password", 10, "rcon_password   ", "rconPassword", QStringLiteral("  "));
    row("password with comma", 33, "sv_password a,b", "serverPassword", QStringLiteral("a,b"));
    row("skipped line holds anything", 25, "//port 1, 2, 3", "port", QStringLiteral("27015"));
}

void ServerCfgReaderTest::lineValues() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    QFETCH(int, failure);

    QStringList lines = test::designDefaultsLines();
    // The row's line number is 1-based, so it is shifted into the 0-based list.
    lines[line - 1] = text;
    const ServerCfgReading reading = parseServerCfg(lines);

    // Every failure's detail must name the line it happened on, as "line N".
    QCOMPARE(reading.failure ? static_cast<int>(reading.failure->kind) : 0, failure);
    if (reading.failure)
        QVERIFY2(reading.failure->detail.contains(QStringLiteral("line %1").arg(line)),
                 qPrintable(reading.failure->detail));
    QCOMPARE(lastValueOf(reading, field), expected);
}

void ServerCfgReaderTest::foreignFirstLineGivesNothing() {
    QStringList lines = test::designDefaultsLines();
    // A first line that differs, here only by case, is not recognized, so the reader gives neither
    // values nor a failure.
    lines[0] = lines[0].toLower();

    const ServerCfgReading reading = parseServerCfg(lines);

    QVERIFY(!reading.failure);
    QVERIFY(reading.updates.empty());
}

// Writes generated field values, reads them back and writes again: every value the reader
// takes comes back as typed (line breaks left out), and the second file equals the first.
void ServerCfgReaderTest::roundTripIsAFixedPoint() {
    const QStringList pieces = {QStringLiteral(""),
                                QStringLiteral(" "),
                                QStringLiteral("  "),
                                QStringLiteral("a,b"),
                                QStringLiteral("\""),
                                QStringLiteral("\"q\""),
                                QStringLiteral("\t"),
                                QStringLiteral("x "),
                                QStringLiteral(" y"),
                                QStringLiteral(","),
                                QStringLiteral("//"),
                                QStringLiteral("p@ss,w\"rd"),
                                QStringLiteral("two\r\nlines"),
                                QStringLiteral("27015")};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.cfg"));

    // The loop runs 28 rounds over 14 pieces. k counts every table row, including those with no
    // field name. Text fields join two pieces chosen with different strides: in round 0 the first
    // row (k=1) gets " " + " ". Mode fields get round % 3, and other named fields get (round + k)
    // % 3.
    for (int round = 0; round < 2 * pieces.size(); ++round) {
        FieldValues written;
        int k = 0;
        for (const ServerVariableRow& row : serverVariableTable()) {
            const QString field = QString::fromLatin1(row.field);
            ++k;
            if (row.form == ValueForm::Text || row.form == ValueForm::QuotedText ||
                row.form == ValueForm::Password)
                written.texts[field] =
                    pieces[(round + k) % pieces.size()] + pieces[(round * 5 + k) % pieces.size()];
            else if (row.form == ValueForm::Mode)
                written.numbers[field] = round % 3;
            else if (!field.isEmpty())
                written.numbers[field] = (round + k) % 3;
        }
        // A falsy result from writeServerCfgFile means the write succeeded.
        QVERIFY(!writeServerCfgFile(path, renderServerCfg(written)));
        const QByteArray first = test::readFile(path);

        // std::get throws if readTextFile returned its other alternative instead of text.
        const ServerCfgReading reading = parseServerCfg(splitLines(std::get<QString>(readTextFile(path))));
        QVERIFY(!reading.failure);
        // Starting from the written values keeps every field the reader gives no update for.
        FieldValues readBack = written;
        for (const FieldUpdate& update : reading.updates) {
            if (const QString* text = std::get_if<QString>(&update.value)) {
                // The expected text drops every CR and LF, so "two\r\nlines" must come back as
                // "twolines".
                QCOMPARE(*text, QString(written.texts[update.field]).remove(QLatin1Char('\r')).remove(u'\n'));
                readBack.texts[update.field] = *text;
            } else {
                QCOMPARE(std::get<int>(update.value), written.numbers[update.field]);
                readBack.numbers[update.field] = std::get<int>(update.value);
            }
        }
        QVERIFY(!writeServerCfgFile(path, renderServerCfg(readBack)));
        // Rendering the read-back values must reproduce the first file byte for byte.
        QCOMPARE(test::readFile(path), first);
    }
}

// These tests use no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(ServerCfgReaderTest)
#include "tst_ServerCfgReader.moc"
