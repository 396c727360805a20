// The operator's files keep their encoding and line ends: text nobody touched comes back byte for
// byte after an edit elsewhere in the file, and a character the file cannot hold is refused.
#include "BuildConfig.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace tw;
using namespace tw::test;

namespace {

// The UTF-8 byte order mark, put in front of the file only for the "UTF-8 with BOM" encoding.
const QByteArray byteOrderMark("\xEF\xBB\xBF");

// Windows-1252 bytes of the few characters these tests use beyond Latin-1's letters.
QByteArray windows1252(const QString& text) {
    QByteArray bytes;
    // Code points below 0x80, and from 0xA0 to 0xFF, become the byte of the same value, so é
    // (U+00E9) becomes 0xE9; 0x80 to 0x9F are refused because in Windows-1252 those bytes stand
    // for other characters, such as 0x80 for €.
    for (const QChar c : text) {
        if (c == QChar(0x20AC))
            bytes += '\x80';
        else if (c == QChar(0x2018))
            bytes += '\x91';
        else if (c == QChar(0x2019))
            bytes += '\x92';
        else if (c.unicode() < 0x100 && (c.unicode() < 0x80 || c.unicode() >= 0xA0))
            bytes += char(c.unicode());
        else
            qFatal("no Windows-1252 byte for U+%04X in this test", c.unicode());
    }
    return bytes;
}

QByteArray fileBytes(const QStringList& lines, const QString& encoding, const QByteArray& lineEnd) {
    // The names must match the data rows exactly; any other name gives plain UTF-8 with no BOM.
    QByteArray bytes = encoding == QStringLiteral("UTF-8 with BOM") ? byteOrderMark : QByteArray();
    for (const QString& line : lines)
        bytes += (encoding == QStringLiteral("Windows-1252") ? windows1252(line) : line.toUtf8()) + lineEnd;
    return bytes;
}

QStringList demoServerCfg() {
    // The demo's server.cfg is split on CR LF with empty parts dropped, so fileBytes can write it
    // out again with whichever line end the row asks for.
    return QString::fromUtf8(demoServerCfgNamed(QStringLiteral("Caf\u00e9 \u2018Bar\u2019 \u20ac5")))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The motd lines the form keeps at the end; the added line goes in just before them.
const QStringList motdTrailer{QStringLiteral("*****"), QStringLiteral("Server is Maintained by Tarnwick"),
                              QString::fromUtf8(build::webSite)};

// Members are built before the constructor body runs, so the demo copy exists when the file is
// written, and the file is written before the form loads it.
struct Loaded {
    Loaded(const QString& file, const QByteArray& bytes) {
        writeFile(demo.mod(file), bytes);
        form = makeForm(demo.root(), prompts);
        form->Form_Load();
    }
    DemoCopy demo;
    RecordingPrompts prompts;
    std::unique_ptr<Form1> form;
};

} // namespace

class FileEncodingsTest : public QObject {
    Q_OBJECT
private slots:
    void untouchedTextComesBackByteForByte_data();
    void untouchedTextComesBackByteForByte();
    void characterTheFileCannotHoldIsRefused_data();
    void characterTheFileCannotHoldIsRefused();
};

void FileEncodingsTest::untouchedTextComesBackByteForByte_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("lineEnd");
    // Three files times three encodings times two line ends give 18 rows.
    for (const char* file : {"server.cfg", "mapcycle.txt", "motd.txt"}) {
        for (const char* encoding : {"UTF-8", "UTF-8 with BOM", "Windows-1252"}) {
            for (const auto& [name, lineEnd] : {std::pair{"CR LF", "\r\n"}, std::pair{"LF", "\n"}}) {
                QTest::addRow("%s, %s, %s", file, encoding, name)
                    << QString::fromLatin1(file) << QString::fromLatin1(encoding) << QByteArray(lineEnd);
            }
        }
    }
}

// Each file gets an edit that leaves its other lines alone; those lines must come back unchanged.
void FileEncodingsTest::untouchedTextComesBackByteForByte() {
    QFETCH(QString, file);
    QFETCH(QString, encoding);
    QFETCH(QByteArray, lineEnd);

    QStringList before, after;
    if (file == QStringLiteral("server.cfg")) {
        before = demoServerCfg();
        QCOMPARE(before[10], QStringLiteral("mp_friendlyfire 0"));
        after = before;
        after[10] = QStringLiteral("mp_friendlyfire 1");
    } else if (file == QStringLiteral("mapcycle.txt")) {
        before = QStringList{QStringLiteral("de_dust2"), QStringLiteral("cs_caf\u00e9"),
                             QStringLiteral("de_\u2018\u20ac\u2019"), QStringLiteral("de_last")};
        // Removing the fourth entry, de_last, leaves the first three in order.
        after = before.mid(0, 3);
    } else {
        const QStringList message{QStringLiteral("Bienvenue au Caf\u00e9"),
                                  QStringLiteral("Prix: 5 \u20ac, \u2018boissons\u2019")};
        before = message + motdTrailer;
        after = message + QStringList{QStringLiteral("Open late")} + motdTrailer;
    }
    Loaded loaded(file, fileBytes(before, encoding, lineEnd));
    // Loading must give no prompt, in any encoding.
    QCOMPARE(loaded.prompts.texts(), QStringList{});
    Form1& form = *loaded.form;

    if (file == QStringLiteral("server.cfg")) {
        QCOMPARE(control<QLineEdit>(form, "txtServer").text(),
                 QStringLiteral("Caf\u00e9 \u2018Bar\u2019 \u20ac5"));
        // The click turns friendly fire from 0 to 1, the only change expected in the file.
        control<QCheckBox>(form, "chkFF").click();
    } else if (file == QStringLiteral("mapcycle.txt")) {
        QCOMPARE(control<QListWidget>(form, "lstMapCycle").item(1)->text(), QStringLiteral("cs_caf\u00e9"));
        control<QListWidget>(form, "lstMapCycle").setCurrentRow(3);
        QTest::mouseClick(&control<QPushButton>(form, "cmdMapRemove"), Qt::LeftButton);
        // The map cycle is written only when Save is pressed.
        QTest::mouseClick(&control<QPushButton>(form, "cmdSave"), Qt::LeftButton);
    } else {
        QCOMPARE(control<QListWidget>(form, "lstMotd").item(0)->text(),
                 QStringLiteral("Bienvenue au Caf\u00e9"));
        control<QLineEdit>(form, "txtMotdAdd").setText(QStringLiteral("Open late"));
        QTest::mouseClick(&control<QPushButton>(form, "Command1"), Qt::LeftButton);
        QTest::mouseClick(&control<QPushButton>(form, "cmdMotdSave"), Qt::LeftButton);
    }
    QCOMPARE(loaded.prompts.texts(), QStringList{});
    // The whole file is compared, so the BOM, the encoding of untouched lines and every line end
    // must come back unchanged.
    QCOMPARE(readFile(loaded.demo.mod(file)), fileBytes(after, encoding, lineEnd));
}

void FileEncodingsTest::characterTheFileCannotHoldIsRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("server.cfg") << "server.cfg";
    QTest::newRow("motd.txt") << "motd.txt";
}

// "ő" has no Windows-1252 byte: the operator is told which character and which file, and the file
// keeps every byte it had.
void FileEncodingsTest::characterTheFileCannotHoldIsRefused() {
    QFETCH(QString, file);
    // Both files are Windows-1252 with CR LF line ends, and their contents can all be held in that
    // encoding, so only the typed character can fail.
    const QByteArray bytes = file == QStringLiteral("server.cfg")
                                 ? fileBytes(demoServerCfg(), QStringLiteral("Windows-1252"), "\r\n")
                                 : fileBytes(QStringList{QStringLiteral("Caf\u00e9")} + motdTrailer,
                                             QStringLiteral("Windows-1252"), "\r\n");
    Loaded loaded(file, bytes);
    QCOMPARE(loaded.prompts.texts(), QStringList{});
    const QString typed = QStringLiteral("Gy\u0151r");
    if (file == QStringLiteral("server.cfg")) {
        control<QLineEdit>(*loaded.form, "txtServer").setText(typed);
    } else {
        control<QLineEdit>(*loaded.form, "txtMotdAdd").setText(typed);
        QTest::mouseClick(&control<QPushButton>(*loaded.form, "Command1"), Qt::LeftButton);
        QTest::mouseClick(&control<QPushButton>(*loaded.form, "cmdMotdSave"), Qt::LeftButton);
    }

    // Exactly one message is shown for the refused character.
    QCOMPARE(loaded.prompts.messages.size(), size_t(1));
    const QString shown = loaded.prompts.messages.front().text;
    QVERIFY2(shown.contains(QStringLiteral("\"\u0151\" (U+0151)")), qPrintable(shown));
    // The file is named by its path with native separators, followed by the encoding it is in.
    QVERIFY2(shown.contains(QDir::toNativeSeparators(loaded.demo.mod(file)) +
                            QStringLiteral(", which is in Windows-1252")),
             qPrintable(shown));
    // The refused edit leaves every byte of the file as it was.
    QCOMPARE(readFile(loaded.demo.mod(file)), bytes);
}

QTEST_MAIN(FileEncodingsTest)
#include "tst_fileencodings.moc"
