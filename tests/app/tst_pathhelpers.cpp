#include "TestSupport.h"
#include "core/text/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tw;
using namespace tw::test;

class PathHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void addBackslash_data();
    void addBackslash();
    void stripNull_data();
    void stripNull();
    void findFile();
};

void PathHelpersTest::addBackslash_data() {
    const QString sep = QDir::separator();
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty stays empty") << ""
                                       << "";
    QTest::newRow("adds one") << "games"
                              << "games" + sep;
    QTest::newRow("keeps existing") << "games" + sep << "games" + sep;
    QTest::newRow("root") << sep << sep;
}

void PathHelpersTest::addBackslash() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(AddBackslash(path), expected);
}

void PathHelpersTest::stripNull_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no NUL") << "abc"
                            << "abc";
    QTest::newRow("cut at first NUL") << QString("ab") + QChar(0) + "c" + QChar(0) << "ab";
    QTest::newRow("NUL first") << QString(QChar(0)) + "x"
                               << "";
}

void PathHelpersTest::stripNull() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StripNull(text), expected);
}

void PathHelpersTest::findFile() {
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/deep/a/b/firefox", "x");
    writeFile(root + "/deep/c/firefox", "x");
    QDir().mkpath(root + "/loop");
    QVERIFY(QFile::link(root, root + "/loop/back")); // a link back to the top: must not be followed
    QVERIFY(QFile::link(root + "/deep/c", root + "/aa-link"));

    // found below, not through the link, which would be shorter
    const QString found = FindFile("firefox", root);
    QVERIFY2(found == root + "/deep/a/b/firefox" || found == root + "/deep/c/firefox", qPrintable(found));

    // the start folder itself is searched before any subfolder
    writeFile(root + "/firefox", "x");
    QCOMPARE(FindFile("firefox", root), root + "/firefox");

    QCOMPARE(FindFile("chromium", root), QString());
    QCOMPARE(FindFile("firefox", root + "/does-not-exist"), QString());
    QCOMPARE(FindFile("deep", root), QString()); // folders are not files
}

QTEST_GUILESS_MAIN(PathHelpersTest)
#include "tst_pathhelpers.moc"
