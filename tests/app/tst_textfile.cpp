#include "TestSupport.h"
#include "core/files/TextFile.h"

#include <QDir>
#include <QFile>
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
    void filesOverTheLimitAreRefused_data();
    void filesOverTheLimitAreRefused();
};

void TextFileTest::writesWholeFileWithCrLf() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    writeFile(path, "a much longer old content that must disappear entirely\r\n");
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
    QCOMPARE(readFile(dir.filePath(QStringLiteral("server.cfg"))), QByteArray("old\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("server.cfg")});
}

void TextFileTest::readOnlyFolderKeepsItsFile() {
    ReadOnlyFolder folder(std::map<QString, QByteArray>{{QStringLiteral("motd.txt"), "old\r\n"}});
    if (!folder.problem().isEmpty())
        QSKIP(qPrintable(folder.problem()));
    const Outcome result =
        writeTextFile(folder.path() + QStringLiteral("/motd.txt"), {QStringLiteral("new")});
    QVERIFY(result.has_value());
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
    QCOMPARE(::chmod(native.constData(), mode), 0);

    QVERIFY(!writeTextFile(path, {QStringLiteral("new")}));
    QCOMPARE(readFile(path), QByteArray("new\r\n"));
    struct stat after {};
    QCOMPARE(::stat(native.constData(), &after), 0);
    QCOMPARE(after.st_mode & 07777, mode);
    if (!asRoot)
        QSKIP("owner and group are kept only for an administrator");
    QCOMPARE(after.st_uid, uid_t(65534));
    QCOMPARE(after.st_gid, gid_t(65534));
#endif
}

void TextFileTest::filesOverTheLimitAreRefused_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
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
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
    file.close();

    const auto text = readTextFile(path);
    QCOMPARE(std::holds_alternative<Failure>(text), refused);
    if (refused) {
        const Failure& failure = std::get<Failure>(text);
        QCOMPARE(failure.kind, FailureKind::CannotOpen);
        QVERIFY2(failure.description().contains(QDir::toNativeSeparators(path) +
                                                QStringLiteral(" is larger than 16 MiB")),
                 qPrintable(failure.description()));
    } else {
        QCOMPARE(std::get<QString>(text).size(), size);
    }
}

QTEST_GUILESS_MAIN(TextFileTest)
#include "tst_textfile.moc"
