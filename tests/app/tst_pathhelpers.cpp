/*
 * AddBackslash and StripNull are each checked row by row from a _data slot, whose columns QFETCH
 * reads back by name. FindFile is checked against a temporary folder tree that holds files, a
 * symbolic link that loops back to the top and a link across to a subfolder. The FindFile test
 * builds its tree once and calls the helper several times, so the calls after the middle one also
 * see the file added there.
 */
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
    // The separator is '/' on Unix and '\' on Windows, so every expected value is built from it
    // rather than written out.
    const QString sep = QDir::separator();
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty stays empty") << ""
                                       << "";
    QTest::newRow("adds one") << "games" << QStringLiteral("games") + sep;
    QTest::newRow("keeps existing") << QStringLiteral("games") + sep << QStringLiteral("games") + sep;
    // A path made only of the separator already ends in one, so it must come back unchanged rather
    // than doubled.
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
    QTest::newRow("cut at first NUL")
        << QStringLiteral("ab") + QChar(0) + QStringLiteral("c") + QChar(0) << QStringLiteral("ab");
    // A NUL at the very start leaves nothing before it, so the expected text is empty even though
    // an 'x' follows.
    QTest::newRow("NUL first") << QString(QChar(0)) + QStringLiteral("x") << QStringLiteral("");
}

void PathHelpersTest::stripNull() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StripNull(text), expected);
}

void PathHelpersTest::findFile() {
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + QStringLiteral("/deep/a/b/firefox"), "x");
    writeFile(root + QStringLiteral("/deep/c/firefox"), "x");
    QDir().mkpath(root + QStringLiteral("/loop"));
    QVERIFY(QFile::link(root,
                        root + QStringLiteral("/loop/back"))); // a link back to the top: must not be followed
    // The name aa-link sorts ahead of deep, so a search that takes entries in name order would
    // meet this link before either real folder.
    QVERIFY(QFile::link(root + QStringLiteral("/deep/c"), root + QStringLiteral("/aa-link")));

    // found below, not through the link, which would be shorter
    const QString found = FindFile(QStringLiteral("firefox"), root);
    // Either real copy is accepted, so the test does not fix which subfolder is searched first; it
    // rules out only the path through aa-link.
    QVERIFY2(found == root + QStringLiteral("/deep/a/b/firefox") ||
                 found == root + QStringLiteral("/deep/c/firefox"),
             qPrintable(found));

    // the start folder itself is searched before any subfolder
    writeFile(root + QStringLiteral("/firefox"), "x");
    QCOMPARE(FindFile(QStringLiteral("firefox"), root), root + QStringLiteral("/firefox"));

    QCOMPARE(FindFile(QStringLiteral("chromium"), root), QString());
    // A start folder that does not exist gives an empty string, not a failure.
    QCOMPARE(FindFile(QStringLiteral("firefox"), root + QStringLiteral("/does-not-exist")), QString());
    // A folder named deep sits directly under root, yet it does not count as a match.
    QCOMPARE(FindFile(QStringLiteral("deep"), root), QString()); // folders are not files
}

QTEST_GUILESS_MAIN(PathHelpersTest)
#include "tst_pathhelpers.moc"
