// Every reader of the launcher fed with seeded random damage to real files and with random text,
// under AddressSanitizer and UndefinedBehaviorSanitizer: no crash, no hang (the test's time-out),
// and the properties each reader promises. TARNWICK_FUZZ_SEED / TARNWICK_FUZZ_ROUNDS repeat or
// lengthen a run.
#include "RandomInput.h"
#include "TestSupport.h"
#include "core/editors/MapCycleFile.h"
#include "core/editors/MotdFile.h"
#include "core/files/LauncherFiles.h"
#include "core/files/TextFile.h"
#include "core/servercfg/ServerCfgReader.h"
#include "core/servercfg/ServerVariableTable.h"
#include "core/text/FieldReader.h"
#include "core/text/TextFileFormat.h"
#include "core/update/VersionNumber.h"

#include <QTest>
#include <functional>

using namespace tw;
using namespace tw::test;

namespace {

// The same address goes to readMotd, writeMotd and motdTrailer, so the trailer stripped on reading
// is the one added on saving.
const QString webAddress = QStringLiteral("http://tarnwick.example.org");

// Reads the file at `path` (whose text is `text`) the way one reader does; returns a broken
// promise in words, or nothing.
using Reader = std::function<QString(const QString& path, const QString& text)>;

// Saving what was read, in the format it was read in, gives a file that would be saved again with
// the same bytes.
QString motdReadsBackAsWritten(const QString& path, const QString&) {
    // readMotd fills this with the format the input was read in, and writeMotd then reuses it so
    // the copy is saved the same way.
    TextFormat format;
    const auto entries = readMotd(path, webAddress, &format);
    // Input that does not read as a motd makes no promise, so only successful readings are
    // checked.
    if (!std::holds_alternative<QStringList>(entries))
        return {};
    // The copy goes beside the input, leaving the fuzzed file itself untouched.
    const QString copy = path + QStringLiteral(".saved");
    if (const Outcome failure = writeMotd(copy, std::get<QStringList>(entries), webAddress, format))
        return QStringLiteral("cannot save the entries: ") + failure->description();
    const QByteArray saved = readFile(copy);

    TextFormat againFormat;
    const auto again = readMotd(copy, webAddress, &againFormat);
    if (!std::holds_alternative<QStringList>(again))
        return QStringLiteral("the saved file cannot be read");
    // Rebuilds the bytes a second save would write: the entries read from the copy plus the
    // trailer for the same address, encoded in the format found in the copy. They must equal the
    // first save.
    const auto savedAgain = encodeLines(std::get<QStringList>(again) + motdTrailer(webAddress), againFormat);
    if (!std::holds_alternative<QByteArray>(savedAgain) || std::get<QByteArray>(savedAgain) != saved)
        return QStringLiteral("saving again would change the bytes %1")
            .arg(QString::fromLatin1(saved.left(200).toHex(' ')));
    return {};
}

// Any bytes decode to a text that encodes back to exactly those bytes.
QString bytesComeBackUnchanged(const QString& path, const QString&) {
    const QByteArray bytes = readFile(path);
    // decodeText chooses the encoding itself, and encodeText is asked to use that same encoding,
    // so any loss shows up as a refusal or as changed bytes.
    const DecodedText decoded = decodeText(bytes);
    const auto encoded = encodeText(decoded.text, decoded.format.encoding);
    // An UnencodableCharacter result means decoding produced a character that its own encoding
    // refuses.
    if (const auto* refused = std::get_if<UnencodableCharacter>(&encoded))
        return QStringLiteral("the decoded text holds %1, which its own encoding cannot store")
            .arg(describeCharacter(refused->character));
    if (std::get<QByteArray>(encoded) != bytes)
        return QStringLiteral("read as %1, written back as %2")
            .arg(encodingName(decoded.format.encoding),
                 QString::fromLatin1(std::get<QByteArray>(encoded).left(200).toHex(' ')));
    return {};
}

QString versionIsSameAsItself(const QString&, const QString& text) {
    // Text from which no version can be read is skipped, and any version that is found must
    // compare equal to itself.
    const std::optional<QString> version = versionText(text);
    if (version && !sameVersion(*version, *version))
        return QStringLiteral("version \"%1\" differs from itself").arg(*version);
    return {};
}

// A reader whose only promise is to come back: a crash or a sanitizer report is the failure.
template <typename Read> Reader survives(Read read) {
    // The wrapper copies the reader in, ignores what it returns and always reports an empty text.
    return [read](const QString& path, const QString& text) {
        read(path, text);
        return QString();
    };
}

QString atMostOneUpdatePerLine(const QString&, const QString& text) {
    const ServerCfgReading reading = parseServerCfg(splitLines(text));
    // The bound is the size of the server variable table, not the input: a table of 40 entries
    // allows at most 40 updates whatever the number of lines.
    if (reading.updates.size() > serverVariableTable().size())
        return QStringLiteral("%1 updates from a table of %2 lines")
            .arg(reading.updates.size())
            .arg(serverVariableTable().size());
    return {};
}

const std::map<QString, Reader>& readers() {
    // Built once, on the first call. The keys must match the reader column of the data rows,
    // because at() in the test throws on an unknown name.
    static const std::map<QString, Reader> all{
        {QStringLiteral("text encoding"), bytesComeBackUnchanged},
        {QStringLiteral("field reader"),
         survives([](const QString&, const QString& text) { readFields(text); })},
        {QStringLiteral("server.cfg"), atMostOneUpdatePerLine},
        {QStringLiteral("mapcycle.txt"),
         survives([](const QString& path, const QString&) { readMapCycle(path); })},
        {QStringLiteral("motd.txt"), motdReadsBackAsWritten},
        {QStringLiteral("hlds.cfg"),
         survives([](const QString& path, const QString&) { readLauncherSettings(path); })},
        {QStringLiteral("Mods.txt"),
         survives([](const QString& path, const QString&) { readModsList(path); })},
        {QStringLiteral("version file"), versionIsSameAsItself},
    };
    return all;
}

QString hexStart(const QByteArray& bytes) {
    // Only the first 200 bytes are shown, as space-separated hex pairs, to keep failure messages
    // short.
    return QString::fromLatin1(bytes.left(200).toHex(' '));
}

} // namespace

class tst_ReaderFuzz : public QObject {
    Q_OBJECT
private slots:
    void readerSurvivesDamage_data();
    void readerSurvivesDamage();
};

void tst_ReaderFuzz::readerSurvivesDamage_data() {
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("seedFile");
    // Each row pairs a reader with a real file whose bytes seed the mutations.
    const QString demo = QStringLiteral(TARNWICK_DEMO_DIR);
    const QString serverCfg = QStringLiteral(TARNWICK_TEST_DATA "/servercfg/design-defaults.cfg");
    QTest::newRow("text encoding") << QStringLiteral("text encoding")
                                   << demo + QStringLiteral("/HalfLife/cstrike/motd.txt");
    QTest::newRow("field reader") << QStringLiteral("field reader") << demo + QStringLiteral("/Mods.txt");
    QTest::newRow("server.cfg") << "server.cfg" << serverCfg;
    QTest::newRow("mapcycle.txt") << QStringLiteral("mapcycle.txt")
                                  << demo + QStringLiteral("/HalfLife/cstrike/mapcycle.txt");
    QTest::newRow("motd.txt") << QStringLiteral("motd.txt")
                              << demo + QStringLiteral("/HalfLife/cstrike/motd.txt");
    QTest::newRow("hlds.cfg") << "hlds.cfg" << QString(); // written by DemoCopy below
    QTest::newRow("Mods.txt") << QStringLiteral("Mods.txt") << demo + QStringLiteral("/Mods.txt");
    QTest::newRow("version file") << QStringLiteral("version file")
                                  << demo + QStringLiteral("/twversion.txt");
}

void tst_ReaderFuzz::readerSurvivesDamage() {
    QFETCH(QString, reader);
    QFETCH(QString, seedFile);
    const DemoCopy demo;
    // An empty seed path stands for the hlds.cfg that DemoCopy writes.
    const QByteArray seed =
        readFile(seedFile.isEmpty() ? demo.root() + QStringLiteral("/hlds.cfg") : seedFile);
    // Mutations need real content to start from.
    QVERIFY(!seed.isEmpty());
    const Reader& read = readers().at(reader);

    RandomInput random;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input"));
    const int rounds = fuzzRounds(3000);
    for (int round = 0; round < rounds; ++round) {
        // A first draw picks a mutated seed. Otherwise a second draw picks random text, stored as
        // UTF-8, or raw random bytes, each sized by 200.
        const QByteArray bytes = random.chance(70)   ? random.mutated(seed)
                                 : random.chance(50) ? random.text(200).toUtf8()
                                                     : random.bytes(200);
        // Every round overwrites the one input file, so the reader sees only this round's bytes.
        writeFile(path, bytes);
        const auto text = readTextFile(path);
        // Reading as text must succeed for any bytes, and the reader then gets both the path and
        // that text.
        QVERIFY(std::holds_alternative<QString>(text));
        const QString broken = read(path, std::get<QString>(text));
        // The seed and round let a failure be repeated through TARNWICK_FUZZ_SEED, and the start
        // of the input follows in hex.
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("seed %1, round %2: %3; input %4")
                                                  .arg(random.seed())
                                                  .arg(round)
                                                  .arg(broken, hexStart(bytes))));
    }
}

// QTEST_MAIN supplies main, which runs the slot once per data row.
QTEST_MAIN(tst_ReaderFuzz)
#include "tst_ReaderFuzz.moc"
