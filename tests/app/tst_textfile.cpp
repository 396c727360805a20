/*
 * writeTextFile returns an Outcome that is empty on success and holds a Failure otherwise, and
 * readTextFile returns a variant holding either the text or a Failure. Each test builds its files
 * in a temporary folder and then changes them with POSIX chmod, chown and symbolic links. The
 * tests check that a refused write leaves the old file and nothing new beside it, and that a
 * replaced file keeps its mode and owner. They also check that a link or a file another user could
 * have planted is refused, and that a FileStamp taken while reading stops a save over a file
 * changed since. Tests that need POSIX calls or root privileges skip on Windows or for a normal
 * user.
 */
#include "TestSupport.h"
#include "core/files/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace tw;
using namespace tw::test;

class TextFileTest : public QObject {
    Q_OBJECT
private slots:
    void writesWholeFileWithCrLf();
    void readsBackWhatWasWritten();
    void missingFileIsNotFound();
    void refusedWritesLeaveTheOldFile_data();
    void refusedWritesLeaveTheOldFile();
    void readOnlyFolderKeepsItsFile();
    void replacedFileKeepsModeAndOwner();
    void plantedFilesAreRefused_data();
    void plantedFilesAreRefused();
    void fileChangedOnDiskIsNotOverwritten_data();
    void fileChangedOnDiskIsNotOverwritten();
    void filesOverTheLimitAreRefused_data();
    void filesOverTheLimitAreRefused();
};

void TextFileTest::writesWholeFileWithCrLf() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    writeFile(path, "a much longer old content that must disappear entirely\r\n");
    // Success is an empty Outcome, hence the negation; each string becomes one line ending in CR
    // LF, and the shorter new text fully replaces the longer old one.
    QVERIFY(!writeTextFile(path,
                           {QStringLiteral("one"), QStringLiteral(""), QStringLiteral("three, with comma")}));
    QCOMPARE(readFile(path), QByteArray("one\r\n\r\nthree, with comma\r\n"));
}

void TextFileTest::readsBackWhatWasWritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    QVERIFY(!writeTextFile(path, {QStringLiteral("x")}));
    const auto text = readTextFile(path);
    QVERIFY(std::holds_alternative<QString>(text));
    // Reading gives the CR LF endings back unchanged.
    QCOMPARE(std::get<QString>(text), QStringLiteral("x\r\n"));
}

void TextFileTest::missingFileIsNotFound() {
    QTemporaryDir dir;
    const auto text = readTextFile(dir.filePath(QStringLiteral("none.txt")));
    QVERIFY(std::holds_alternative<Failure>(text));
    QCOMPARE(std::get<Failure>(text).kind, FailureKind::FileNotFound);
}

void TextFileTest::refusedWritesLeaveTheOldFile_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("kind");
    // A file without write permission for its owner gives CannotWrite, and a path in a folder that
    // does not exist gives FolderNotFound.
    QTest::newRow("read-only file") << "readonly" << int(FailureKind::CannotWrite);
    QTest::newRow("missing folder") << "missing" << int(FailureKind::FolderNotFound);
}

void TextFileTest::refusedWritesLeaveTheOldFile() {
    QFETCH(QString, setup);
    QFETCH(int, kind);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("server.cfg"));
    writeFile(path, "old\r\n");
    if (setup == QStringLiteral("readonly"))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    else
        path = dir.filePath(QStringLiteral("gone/server.cfg"));

    const Outcome result = writeTextFile(path, {QStringLiteral("new")});
    QVERIFY(result.has_value());
    QCOMPARE(int(result->kind), kind);
    // Both rows check the original server.cfg: its old bytes remain, and the folder holds no other
    // file, hidden ones included, so no temporary file was left behind.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("server.cfg"))), QByteArray("old\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("server.cfg")});
}

void TextFileTest::readOnlyFolderKeepsItsFile() {
    // ReadOnlyFolder sets up a folder holding motd.txt; a non-empty problem() text is the reason
    // given when the test skips.
    ReadOnlyFolder folder(std::map<QString, QByteArray>{{QStringLiteral("motd.txt"), "old\r\n"}});
    if (!folder.problem().isEmpty())
        QSKIP(qPrintable(folder.problem()));
    const Outcome result =
        writeTextFile(folder.path() + QStringLiteral("/motd.txt"), {QStringLiteral("new")});
    QVERIFY(result.has_value());
    // A failure is returned, and the file keeps its old bytes.
    QCOMPARE(readFile(folder.path() + QStringLiteral("/motd.txt")), QByteArray("old\r\n"));
}

void TextFileTest::replacedFileKeepsModeAndOwner() {
#ifdef Q_OS_WIN
    QSKIP("Windows files have no POSIX mode, owner or group");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.cfg"));
    writeFile(path, "old\r\n");
    const QByteArray native = QFile::encodeName(path);
    // an owner and group other than the writer's, which only an administrator can give
    const bool asRoot = ::geteuid() == 0;
    if (asRoot)
        QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    // the set-group bit only where it surely sticks: another user may not set it on a foreign group
    const mode_t mode = asRoot ? 02604 : 0604;
    // 02604 is the set-group-ID bit plus read and write for the owner and read for others, while
    // 0604 drops the set-group-ID bit; an unusual mode shows whether the writer carries it over to
    // the replacement file.
    QCOMPARE(::chmod(native.constData(), mode), 0);

    QVERIFY(!writeTextFile(path, {QStringLiteral("new")}));
    QCOMPARE(readFile(path), QByteArray("new\r\n"));
    struct stat after {};
    QCOMPARE(::stat(native.constData(), &after), 0);
    // Masking with 07777 keeps only the permission and special bits of st_mode and drops the file
    // type bits.
    QCOMPARE(after.st_mode & 07777, mode);
    if (!asRoot)
        QSKIP("owner and group are kept only for an administrator");
    QCOMPARE(after.st_uid, uid_t(65534));
    QCOMPARE(after.st_gid, gid_t(65534));
#endif
}

void TextFileTest::plantedFilesAreRefused_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("foreignFolder"); // the folder belongs to another user (needs root)
    QTest::addColumn<QString>("planted");    // "link" to a file elsewhere, or "foreign file"
    QTest::addColumn<QString>("refusal");    // words of the refusal; empty: the save goes ahead

    // These run as root here (an administrator is the launcher the planted file aims at); a normal
    // user runs the rows that need no other owner.
    QTest::newRow("link, folder everyone may write")
        << 0777 << false << "link"
        << "it is a symbolic link, and everyone may write to the folder";
    // 0770 lets the folder's group create entries, so a link found there may have been made by any
    // member of that group.
    QTest::newRow("link, folder its group may write")
        << 0770 << false << "link"
        << "it is a symbolic link, and the folder's group may write to it";
    // 0755 closes the folder to the group and to others, but it belongs to user 65534, who could
    // have made the link.
    QTest::newRow("link, another user's folder")
        << 0755 << true << "link"
        << "it is a symbolic link, and the folder belongs to user 65534";
    // In a 0700 folder that the writer owns, only the writer could have made the link, so the
    // write goes through it to elsewhere.txt.
    QTest::newRow("link in the writer's own folder is followed") << 0700 << false << "link"
                                                                 << "";
    // A file owned by user 65534 in a folder everyone may write to is refused, and its contents
    // stay as they were.
    QTest::newRow("another user's file, folder everyone may write")
        << 0777 << false << "foreign file"
        << "it belongs to user 65534, and everyone may write to the folder";
    // In a 0700 folder that the writer owns, the foreign file is replaced without a refusal.
    QTest::newRow("another user's file in the writer's own folder") << 0700 << false << "foreign file"
                                                                    << "";
}

// A user who may write to the folder plants server.cfg as a link to a file elsewhere, or as a file
// of their own, for the launcher to write through or to give its permissions to.
void TextFileTest::plantedFilesAreRefused() {
#ifdef Q_OS_WIN
    QSKIP("Windows folders have no POSIX mode or owner");
#else
    QFETCH(int, folderMode);
    QFETCH(bool, foreignFolder);
    QFETCH(QString, planted);
    QFETCH(QString, refusal);
    const bool asRoot = ::geteuid() == 0;
    // Giving a file or folder to uid and gid 65534 needs root, so those rows skip for a normal
    // user.
    if ((foreignFolder || planted == u"foreign file") && !asRoot)
        QSKIP("only an administrator can give a file or folder to another user");

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("cstrike"));
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere.txt"));
    const QString path = folder + QStringLiteral("/server.cfg");
    const QByteArray elsewhereBytes("not the launcher's to write\n");
    writeFile(elsewhere, elsewhereBytes);
    QVERIFY(QDir().mkpath(folder));
    // server.cfg is planted either as a link to elsewhere.txt or as a file handed to uid and gid
    // 65534.
    if (planted == u"link")
        QVERIFY(QFile::link(elsewhere, path));
    else {
        writeFile(path, "planted\r\n");
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    const QByteArray nativeFolder = QFile::encodeName(folder);
    // The folder's mode and owner are set after the file is planted, so planting never depends on
    // the mode under test.
    QCOMPARE(::chmod(nativeFolder.constData(), mode_t(folderMode)), 0);
    if (foreignFolder)
        QCOMPARE(::chown(nativeFolder.constData(), 65534, 65534), 0);

    const Outcome result = writeTextFile(path, {QStringLiteral("new")});

    // elsewhere.txt changes only when the link was followed; a refused write leaves it as it was.
    QCOMPARE(readFile(elsewhere),
             refusal.isEmpty() && planted == u"link" ? QByteArray("new\r\n") : elsewhereBytes);
    QCOMPARE(QFileInfo(path).isSymLink(), planted == u"link"); // a followed link stays a link
    if (refusal.isEmpty()) {
        QVERIFY2(!result, qPrintable(result ? result->description() : QString()));
        QCOMPARE(readFile(path), QByteArray("new\r\n"));
        return;
    }
    QVERIFY(result);
    QCOMPARE(result->kind, FailureKind::CannotWrite);
    QVERIFY2(result->description().contains(refusal), qPrintable(result->description()));
    // After a refusal the folder holds only server.cfg, with no temporary file beside it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("server.cfg")});
    if (planted == u"foreign file")
        QCOMPARE(readFile(path), QByteArray("planted\r\n"));
#endif
}

void TextFileTest::fileChangedOnDiskIsNotOverwritten_data() {
    QTest::addColumn<QByteArray>("readBytes"); // null: there was no file
    QTest::addColumn<QString>("change");       // what happens on disk after the reading
    QTest::addColumn<bool>("operatorAgreed");  // the write keeps what is on disk as .bak
    QTest::addColumn<bool>("written");

    const QByteArray old("hostname \"old\"\r\n");
    QTest::newRow("unchanged") << old << "none" << false << true;
    QTest::newRow("rewritten") << old << "rewrite" << false << false;
    // The same length and modification time but different bytes: the stamp must catch a change
    // that size and time alone would miss.
    QTest::newRow("same size and time, other bytes") << old << "same size and time" << false << false;
    QTest::newRow("removed") << old << "remove" << false << false;
    // No file existed at read time, so a file created later counts as a change.
    QTest::newRow("created where there was none") << QByteArray() << "rewrite" << false << false;
    // With agreement, the write goes ahead and the version found on disk is kept as
    // server.cfg.bak.
    QTest::newRow("rewritten, the operator agreed to replace it") << old << "rewrite" << true << true;
}

void TextFileTest::fileChangedOnDiskIsNotOverwritten() {
    QFETCH(QByteArray, readBytes);
    QFETCH(QString, change);
    QFETCH(bool, operatorAgreed);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.cfg"));
    // A null readBytes means no file is created before the read.
    if (!readBytes.isNull())
        writeFile(path, readBytes);
    FileStamp stamp;
    // readTextFile fills the stamp as it reads; the text is returned only when a file existed, yet
    // the stamp must be known in both cases.
    QVERIFY(std::holds_alternative<QString>(readTextFile(path, nullptr, &stamp)) == !readBytes.isNull());
    QVERIFY(stamp.isKnown());

    const QByteArray changed("hostname \"new\"\r\n"); // as long as the old content
    if (change == u"rewrite") {
        writeFile(path, changed);
    } else if (change == u"same size and time") {
        // The old modification time is taken, the new bytes written, then the time set back, so
        // only the content differs.
        const QDateTime modified = QFileInfo(path).lastModified();
        writeFile(path, changed);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) &&
                file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QCOMPARE(QFileInfo(path).size(), qint64(readBytes.size()));
    } else if (change == u"remove") {
        QVERIFY(QFile::remove(path));
    }
    // The bytes on disk just before the write, compared afterwards to show that a refusal touched
    // nothing.
    const QByteArray onDisk = QFileInfo::exists(path) ? readFile(path) : QByteArray();

    // The checks tie the write to the stamp taken at read time, and whenChanged chooses between
    // refusing and keeping the disk version as a .bak file.
    ReplaceChecks checks;
    checks.stamp = &stamp;
    checks.whenChanged = operatorAgreed ? ChangedOnDisk::KeepAsBackup : ChangedOnDisk::Refuse;
    const Outcome result = writeTextFile(path, {QStringLiteral("mine")}, {}, checks);

    const QString backup = path + QStringLiteral(".bak");
    // A refusal must report ChangedOnDisk, leave the file as found, or still absent after a
    // removal, and create no backup.
    if (!written) {
        QVERIFY(result);
        QCOMPARE(result->kind, FailureKind::ChangedOnDisk);
        QCOMPARE(QFileInfo::exists(path), change != u"remove");
        QCOMPARE(QFileInfo::exists(path) ? readFile(path) : QByteArray(), onDisk);
        QVERIFY(!QFileInfo::exists(backup));
        return;
    }
    QVERIFY2(!result, qPrintable(result ? result->description() : QString()));
    QCOMPARE(readFile(path), QByteArray("mine\r\n"));
    QCOMPARE(QFileInfo::exists(backup), operatorAgreed);
    if (operatorAgreed)
        QCOMPARE(readFile(backup), changed);
    // the stamp now describes what was written: the next save goes ahead without a question
    checks.whenChanged = ChangedOnDisk::Refuse;
    QVERIFY(!writeTextFile(path, {QStringLiteral("mine again")}, {}, checks));
    QCOMPARE(readFile(path), QByteArray("mine again\r\n"));
}

void TextFileTest::filesOverTheLimitAreRefused_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    // largestReadableFile itself is accepted and one byte more is refused, so the limit is
    // inclusive.
    QTest::newRow("at the limit") << largestReadableFile << false;
    QTest::newRow("one byte over") << largestReadableFile + 1 << true;
}

// A huge motd.txt would hold the window for as long as it takes to read; it is refused unread.
void TextFileTest::filesOverTheLimitAreRefused() {
    QFETCH(qint64, size);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("motd.txt"));
    QFile file(path);
    // resize extends the empty file to the wanted size, and the new bytes are zero.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
    file.close();

    const auto text = readTextFile(path);
    QCOMPARE(std::holds_alternative<Failure>(text), refused);
    if (refused) {
        const Failure& failure = std::get<Failure>(text);
        // An oversized file is reported as CannotOpen, and the description names the native path
        // and the limit.
        QCOMPARE(failure.kind, FailureKind::CannotOpen);
        QVERIFY2(failure.description().contains(QDir::toNativeSeparators(path) +
                                                QStringLiteral(" is larger than 16 MiB")),
                 qPrintable(failure.description()));
    } else {
        // The test expects one character of text for each byte of the file.
        QCOMPARE(std::get<QString>(text).size(), size);
    }
}

QTEST_GUILESS_MAIN(TextFileTest)
#include "tst_textfile.moc"
