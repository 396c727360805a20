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

// The last value the reading gave `control`, or an invalid QVariant when it gave none.
QVariant lastValueOf(const ServerCfgReading& reading, const QString& control) {
    QVariant value;
    for (const FieldUpdate& update : reading.updates) {
        if (update.control == control)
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
    row(" 1", 1);
    row("1 2", 12); // blanks inside are ignored
    row("\t- 1", -1);
    row("+2", 2);
    row("1.5", 2);
    row("2.5", 2);
    row("-2.5", -2);
    row(".5", 0);
    row("1e1", 10);
    row("1e", 1);
    row("3x", 3);
    row("x3", 0);
    row("", 0);
    row("32767", 32767);
    row("-32768", -32768);
    row("32767.5", QVariant());
    row("-32769", QVariant());
    row("1e400", QVariant());
    row("1e-400", 0);
}

void ServerCfgReaderTest::wholeNumbers() {
    QFETCH(QString, text);
    QFETCH(QVariant, expected);

    const std::optional<int> number = wholeNumber16(text);

    QCOMPARE(number.has_value(), expected.isValid());
    if (number)
        QCOMPARE(*number, expected.toInt());
}

void ServerCfgReaderTest::lineValues_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("expected"); // invalid: the line gives the control no value
    QTest::addColumn<int>("failure");       // FailureKind, or 0

    const auto row = [](const char* name, int line, const char* text, const char* control,
                        const QVariant& expected, FailureKind failure = {}) {
        QTest::newRow(name) << line << QString::fromUtf8(text) << QString::fromLatin1(control) << expected
                            << static_cast<int>(failure);
    };
    row("number text", 28, "mp_decals 300", "txtDecals", QStringLiteral("300"));
    row("text line without a blank", 28, "mp_decals", "txtDecals", QStringLiteral("mp_decals"));
    row("blanks before a line", 28, "  mp_decals 300", "txtDecals", QStringLiteral("300"));
    row("value keeps its blanks", 5, "mp_roundtime  5 ", "txtRoundTime", QStringLiteral(" 5 "));
    row("check box checked", 11, "mp_friendlyfire 1", "chkFF", 1);
    row("check box grayed", 11, "mp_friendlyfire 2", "chkFF", 2);
    row("check box half to even", 11, "mp_friendlyfire 0.5", "chkFF", 0);
    row("check box after two blanks", 43, "mp_forcechasecam  1", "chkChaseCam", 1);
    row("check box number 3", 11, "mp_friendlyfire 3", "chkFF", QVariant(), FailureKind::NumberOutOfRange);
    row("huge number", 13, "sv_allowdownload 40000", "chkAllowDownload", QVariant(),
        FailureKind::NumberOutOfRange);
    row("chase camera minus one without blank", 21, "mp_chasecam-1", "cmbChaseCam", 0);
    row("chase camera minus one after blank", 21, "mp_chasecam -1", "cmbChaseCam", -1);
    row("chase camera 3", 21, "mp_chasecam 3", "cmbChaseCam", QVariant(), FailureKind::NumberOutOfRange);
    row("server name with comma", 2, "hostname \"a, b\"", "txtServer", QStringLiteral("a, b"));
    row("server name with quotes", 2, "hostname \"\"q\"\"", "txtServer", QStringLiteral("\"q\""));
    row("server name without blank", 2, "hostname", "txtServer", QStringLiteral("ostnam"));
    row("line 2 too short", 2, "hostname \"", "txtServer", QVariant(), FailureKind::ReadPastEnd);
    row("password without blank", 10, "//rcon_password", "txtRconPass", QVariant());
    row("two-space password", 10, "rcon_password   ", "txtRconPass", QStringLiteral("  "));
    row("password with comma", 33, "sv_password a,b", "txtServerPass", QStringLiteral("a,b"));
    row("skipped line holds anything", 25, "//port 1, 2, 3", "txtPort", QStringLiteral("27015"));
}

void ServerCfgReaderTest::lineValues() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, control);
    QFETCH(QVariant, expected);
    QFETCH(int, failure);

    QStringList lines = test::designDefaultsLines();
    lines[line - 1] = text;
    const ServerCfgReading reading = parseServerCfg(lines);

    QCOMPARE(reading.failure ? static_cast<int>(reading.failure->kind) : 0, failure);
    if (reading.failure)
        QVERIFY2(reading.failure->detail.contains(QStringLiteral("line %1").arg(line)),
                 qPrintable(reading.failure->detail));
    QCOMPARE(lastValueOf(reading, control), expected);
}

void ServerCfgReaderTest::foreignFirstLineGivesNothing() {
    QStringList lines = test::designDefaultsLines();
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

    for (int round = 0; round < 2 * pieces.size(); ++round) {
        FieldValues written;
        int k = 0;
        for (const ServerVariableRow& row : serverVariableTable()) {
            const QString control = QString::fromLatin1(row.source);
            ++k;
            if (row.form == ValueForm::Text || row.form == ValueForm::QuotedText ||
                row.form == ValueForm::Password)
                written.texts[control] =
                    pieces[(round + k) % pieces.size()] + pieces[(round * 5 + k) % pieces.size()];
            else if (row.form == ValueForm::Mode)
                written.numbers[control] = round % 3;
            else if (!control.isEmpty())
                written.numbers[control] = (round + k) % 3;
        }
        QVERIFY(!writeServerCfgFile(path, renderServerCfg(written)));
        const QByteArray first = test::readFile(path);

        const ServerCfgReading reading = parseServerCfg(splitLines(std::get<QString>(readTextFile(path))));
        QVERIFY(!reading.failure);
        FieldValues readBack = written;
        for (const FieldUpdate& update : reading.updates) {
            if (const QString* text = std::get_if<QString>(&update.value)) {
                QCOMPARE(*text,
                         QString(written.texts[update.control]).remove(QLatin1Char('\r')).remove(u'\n'));
                readBack.texts[update.control] = *text;
            } else {
                QCOMPARE(std::get<int>(update.value), written.numbers[update.control]);
                readBack.numbers[update.control] = std::get<int>(update.value);
            }
        }
        QVERIFY(!writeServerCfgFile(path, renderServerCfg(readBack)));
        QCOMPARE(test::readFile(path), first);
    }
}

QTEST_GUILESS_MAIN(ServerCfgReaderTest)
#include "tst_ServerCfgReader.moc"
