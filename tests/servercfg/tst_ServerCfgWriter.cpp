// Rendering the server variable table and replacing server.cfg on disk.
#include "ServerCfgFixture.h"
#include "TestSupport.h"
#include "core/servercfg/ServerCfgWriter.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace tw;

// Each slot covers one side of the writer: valueForms checks single rendered lines of
// renderServerCfg, and the other three put a real server.cfg in a QTemporaryDir and check what
// writeServerCfgFile leaves there and in server.cfg.bak.
class ServerCfgWriterTest : public QObject {
    Q_OBJECT

private slots:
    void valueForms_data();
    void valueForms();
    void foreignFileIsKeptOnce_data();
    void foreignFileIsKeptOnce();
    void failedCopyLeavesTheOldFile();
    void copyKeepsTheModeOfTheFile_data();
    void copyKeepsTheModeOfTheFile();
};

// Each row sets one field and names the 1-based output line that field lands on, with that line's
// exact text. An int goes to FieldValues::numbers and anything else to texts. The rows pin the
// switch forms: friendlyFire 0, 1 and 2 print the number itself, allowDownload prints a plain line
// at 0 and a commented one at 1 or 2, and logFile works the other way round.
void ServerCfgWriterTest::valueForms_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");

    // The field is read as Latin-1 and the expected text as UTF-8, so expected lines may hold
    // bytes beyond ASCII.
    const auto row = [](const char* name, const char* field, const QVariant& value, int line,
                        const char* expected) {
        QTest::newRow(name) << QString::fromLatin1(field) << value << line << QString::fromUtf8(expected);
    };
    row("switch unchecked", "friendlyFire", 0, 11, "mp_friendlyfire 0");
    row("switch checked", "friendlyFire", 1, 11, "mp_friendlyfire 1");
    row("switch grayed", "friendlyFire", 2, 11, "mp_friendlyfire 2");
    // The value follows the name's own trailing blank plus the usual separator, so two blanks come
    // before the 1.
    row("switch after a literal ending in a blank", "forceChaseCam", 1, 43, "mp_forcechasecam  1");
    row("one box feeds a second switch", "autoAim", 1, 27, "sv_aim 1");
    row("fixed line plain when unchecked", "allowDownload", 0, 12, "sv_allow_download");
    row("fixed line commented when checked", "allowDownload", 1, 12, "//sv_allow_download");
    row("fixed line commented when grayed", "allowUpload", 2, 14, "//sv_allow_upload");
    row("log on commented when unchecked", "logFile", 0, 42, "//log on");
    row("log on when checked", "logFile", 1, 42, "log on");
    row("log on when grayed", "logFile", 2, 42, "log on");
    // A negative chase-camera mode is written straight after the name with no blank, giving
    // "mp_chasecam-1".
    row("no chase-camera mode", "chaseCamMode", -1, 21, "mp_chasecam-1");
    row("chase-camera Classic", "chaseCamMode", 0, 21, "mp_chasecam 0");
    row("chase-camera FreeLook", "chaseCamMode", 2, 21, "mp_chasecam 2");
    // In the password rows, leading blanks decide whether the line is commented: empty or one
    // blank gives "//rcon_password ", two blanks give a plain line, and a tab-led value stays
    // commented with its tab kept.
    row("empty password", "rconPassword", QString(), 10, "//rcon_password ");
    row("one-space password", "rconPassword", QStringLiteral(" "), 10, "//rcon_password  ");
    row("two-space password", "rconPassword", QStringLiteral("  "), 10, "rcon_password   ");
    row("tab-led password", "rconPassword", QStringLiteral("\tkey"), 10, "//rcon_password \tkey");
    row("letter password", "serverPassword", QStringLiteral("secret"), 33, "sv_password secret");
    row("digit password", "serverPassword", QStringLiteral("7"), 33, "sv_password 7");
    // Carriage returns and line feeds are taken out of a value before it is written, so "\r\nab"
    // becomes "ab" and, for the name, "a\r\nb\rc\n" becomes "abc".
    row("line breaks leave a password", "rconPassword", QStringLiteral("\r\nab"), 10, "rcon_password ab");
    row("empty server name", "serverName", QString(), 2, "hostname \"\"");
    // Quotes inside the server name are not escaped; the whole value just gets one outer pair of
    // quotes.
    row("server name with comma and quotes", "serverName", QStringLiteral("My \"best\", server"), 2,
        "hostname \"My \"best\", server\"");
    row("line breaks leave a server name", "serverName", QStringLiteral("a\r\nb\rc\n"), 2,
        "hostname \"abc\"");
    // A number field given text writes that text unchanged.
    row("letters in a number field", "decals", QStringLiteral("lots"), 28, "mp_decals lots");
    // The port fills two lines, 24 and 25, and both come out commented.
    row("port on its first line", "port", QStringLiteral("27016"), 24, "//hostport 27016");
    row("port on its second line", "port", QStringLiteral("27016"), 25, "//port 27016");
    row("freeze time on its second line", "freezeTime", QStringLiteral("9"), 38, "mp_freezetime 9");
}

// A QVariant built from an int literal has typeId Int, so it goes to numbers; the QString rows,
// including QString(), go to texts.
void ServerCfgWriterTest::valueForms() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, line);
    QFETCH(QString, expected);

    FieldValues values;
    if (value.typeId() == QMetaType::Int)
        values.numbers.insert(field, value.toInt());
    else
        values.texts.insert(field, value.toString());
    const QStringList lines = renderServerCfg(values);

    // The render always gives 45 lines, however few fields are set, so every row can index line -
    // 1 directly.
    QCOMPARE(lines.size(), 45);
    QCOMPARE(lines[line - 1], expected);
}

// A null QByteArray means no file is written at all, while QByteArray("") writes an empty file.
// Only content other than the launcher's own design defaults counts as foreign and gets a backup,
// even when its first line differs from the launcher's only in letter case.
void ServerCfgWriterTest::foreignFileIsKeptOnce_data() {
    QTest::addColumn<QByteArray>("oldBytes"); // null: no file
    QTest::addColumn<bool>("kept");

    QTest::newRow("hand-written file") << QByteArray("// my settings\r\nsv_lan 1\r\n") << true;
    QTest::newRow("first line differs in case") << QByteArray("//marrowby's server.cfg\r\n") << true;
    QTest::newRow("launcher's own file") << test::designDefaultsBytes() << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("no file") << QByteArray() << false;
}

// Two writes follow each other. The first meets the old file, and the second meets the launcher's
// own rendering, so a second backup would replace the saved copy with launcher output.
void ServerCfgWriterTest::foreignFileIsKeptOnce() {
    QFETCH(QByteArray, oldBytes);
    QFETCH(bool, kept);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.cfg"));
    const QString backup = path + QStringLiteral(".bak");
    // isNull, not isEmpty, tells the "no file" row from the "empty file" row.
    if (!oldBytes.isNull())
        test::writeFile(path, oldBytes);

    FieldValues values;
    QVERIFY(!writeServerCfgFile(path, renderServerCfg(values)));
    values.numbers.insert(QStringLiteral("friendlyFire"), 1);
    QVERIFY(!writeServerCfgFile(path, renderServerCfg(values)));

    // After both writes the file holds the second rendering joined with CRLF line ends.
    QCOMPARE(test::readFile(path), test::crlfFile(renderServerCfg(values)));
    QCOMPARE(QFileInfo::exists(backup), kept);
    if (kept)
        QCOMPARE(test::readFile(backup), oldBytes); // the second write did not copy again
}

// A folder named server.cfg.bak, made by writing a file inside it, stands where the backup copy
// would go. The write must report CannotWrite, and server.cfg must still hold the hand-written
// bytes, so the file is not replaced when its copy cannot be made.
void ServerCfgWriterTest::failedCopyLeavesTheOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.cfg"));
    const QByteArray handWritten("sv_lan 1\r\n");
    test::writeFile(path, handWritten);
    test::writeFile(path + QStringLiteral(".bak/occupied"), "a folder stands where the copy would go");

    // Rendering an empty FieldValues is enough, because the copy fails before the content matters.
    const Outcome failure = writeServerCfgFile(path, renderServerCfg({}));

    // An Outcome converts to true when it holds a failure; the other tests assert !Outcome for
    // success.
    QVERIFY(failure);
    QCOMPARE(failure->kind, FailureKind::CannotWrite);
    QCOMPARE(test::readFile(path), handWritten);
}

// The modes are octal permission bits: 0600 is owner read and write only.
void ServerCfgWriterTest::copyKeepsTheModeOfTheFile_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("group may read") << 0640;
    QTest::newRow("everyone may read") << 0644;
}

// A hand-written server.cfg holding the rcon password, readable by its owner alone, must not leave
// a copy that others can read.
void ServerCfgWriterTest::copyKeepsTheModeOfTheFile() {
#ifdef Q_OS_WIN
    // The mode checks need POSIX stat and chmod.
    QSKIP("Windows files have no POSIX mode");
#else
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.cfg"));
    const QByteArray handWritten("rcon_password \"hunter2\"\r\n");
    test::writeFile(path, handWritten);
    const QByteArray native = QFile::encodeName(path);
    // The mode is set before stat so that source records the file's owner and group as they are
    // before the write.
    QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
    struct stat source {};
    QCOMPARE(::stat(native.constData(), &source), 0);

    // a umask that would leave a new file readable by everyone
    const mode_t umaskBefore = ::umask(0);
    // With umask 0 a newly created file would take whatever mode its creator asks for, so matching
    // modes afterwards show the writer set them from the original. The old umask is put back at
    // once because umask is process-wide.
    const Outcome failure = writeServerCfgFile(path, renderServerCfg({}));
    ::umask(umaskBefore);
    QVERIFY2(!failure, qPrintable(failure ? failure->description() : QString()));

    // Both the backup and the replaced server.cfg must carry the original's permission bits; 07777
    // masks off the file-type bits of st_mode. They must also keep its owner and group.
    for (const QString& written : QStringList{path + QStringLiteral(".bak"), path}) {
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(written).constData(), &after), 0);
        QCOMPARE(after.st_mode & 07777, mode_t(mode));
        QCOMPARE(after.st_uid, source.st_uid);
        QCOMPARE(after.st_gid, source.st_gid);
    }
    // The backup holds the hand-written bytes, not the new rendering.
    QCOMPARE(test::readFile(path + QStringLiteral(".bak")), handWritten);
#endif
}

QTEST_GUILESS_MAIN(ServerCfgWriterTest)
#include "tst_ServerCfgWriter.moc"
