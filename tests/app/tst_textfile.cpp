#include "TestSupport.h"
#include "app/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
};

void TextFileTest::writesWholeFileWithCrLf() {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    writeFile(path, "a much longer old content that must disappear entirely\r\n");
    QVERIFY(!writeTextFile(path, {"one", "", "three, with comma"}));
    QCOMPARE(readFile(path), QByteArray("one\r\n\r\nthree, with comma\r\n"));
}

void TextFileTest::readsBackWhatWasWritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.txt");
    QVERIFY(!writeTextFile(path, {"x"}));
    const auto text = readTextFile(path);
    QVERIFY(std::holds_alternative<QString>(text));
    QCOMPARE(std::get<QString>(text), QString("x\r\n"));
}

void TextFileTest::missingFileIsNotFound() {
    QTemporaryDir dir;
    const auto text = readTextFile(dir.filePath("none.txt"));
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
    QString path = dir.filePath("server.cfg");
    writeFile(path, "old\r\n");
    if (setup == "readonly")
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    else
        path = dir.filePath("gone/server.cfg");

    const Outcome result = writeTextFile(path, {"new"});
    QVERIFY(result.has_value());
    QCOMPARE(int(result->kind), kind);
    QCOMPARE(readFile(dir.filePath("server.cfg")), QByteArray("old\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"server.cfg"});
}

void TextFileTest::readOnlyFolderKeepsItsFile() {
    ReadOnlyFolder folder(std::map<QString, QByteArray>{{"motd.txt", "old\r\n"}});
    if (!folder.problem().isEmpty())
        QSKIP(qPrintable(folder.problem()));
    const Outcome result = writeTextFile(folder.path() + "/motd.txt", {"new"});
    QVERIFY(result.has_value());
    QCOMPARE(readFile(folder.path() + "/motd.txt"), QByteArray("old\r\n"));
}

QTEST_GUILESS_MAIN(TextFileTest)
#include "tst_textfile.moc"
