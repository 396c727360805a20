/*
 * Checks ConfigProtection, which is built from a Half-Life folder and a mod name. recordCurrent
 * notes the current files, copyAside saves the protected config files into tarnwick-update-copies,
 * and putBack restores any that changed since. Empty strings from recordCurrent and copyAside mean
 * success. The tests cover which files are protected, refusal to overwrite an existing copies
 * folder, and a disk that fills during putBack.
 */
#include "SmallDisk.h"
#include "TestSupport.h"
#include "core/steamcmd/ConfigProtection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using tw::ConfigProtection;
using tw::test::readFile;
using tw::test::writeFile;

class ConfigProtectionTest : public QObject {
    Q_OBJECT
private slots:
    void protectsWhatDiffersFromTheLastUpdate_data();
    void protectsWhatDiffersFromTheLastUpdate();
    void earlierCopiesAreNeverOverwritten();
    void fullDiskWhilePuttingBackLeavesEachFileWholeOrInTheCopies();
};

void ConfigProtectionTest::protectsWhatDiffersFromTheLastUpdate_data() {
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QStringList>("expected");
    // b.txt is changed after the record and new.ini is added; a.cfg, c.ini and E.CFG stay as recorded
    QTest::newRow("after a recorded update")
        << true
        << QStringList{QStringLiteral("b.txt"), QStringLiteral("mapcycle.txt"), QStringLiteral("motd.txt"),
                       QStringLiteral("new.ini"), QStringLiteral("server.cfg")};
    QTest::newRow("with no record, every config file")
        << false
        << QStringList{QStringLiteral("E.CFG"),   QStringLiteral("a.cfg"),        QStringLiteral("b.txt"),
                       QStringLiteral("c.ini"),   QStringLiteral("mapcycle.txt"), QStringLiteral("motd.txt"),
                       QStringLiteral("new.ini"), QStringLiteral("server.cfg")};
}

void ConfigProtectionTest::protectsWhatDiffersFromTheLastUpdate() {
    QFETCH(bool, recorded);
    QFETCH(QStringList, expected);
    QTemporaryDir hl;
    const QString mod = hl.filePath(QStringLiteral("cstrike/"));
    for (const char* name :
         {"server.cfg", "mapcycle.txt", "motd.txt", "a.cfg", "b.txt", "c.ini", "E.CFG", "d.wad"})
        writeFile(mod + QLatin1String(name), QByteArray("shipped ") + name);
    // The record is taken before the operator's edits, so b.txt and new.ini differ from it.
    ConfigProtection protection(hl.path(), QStringLiteral("cstrike"));
    if (recorded)
        QCOMPARE(protection.recordCurrent(), QString());
    writeFile(mod + QStringLiteral("b.txt"), "the operator's");
    writeFile(mod + QStringLiteral("new.ini"), "the operator's own");
    writeFile(mod + QStringLiteral("sub/deep.cfg"), "below the top: not the mod folder's own");

    QCOMPARE(protection.copyAside(), QString());
    QStringList names = protection.protectedNames();
    names.sort();
    QCOMPARE(names, expected);
    // Each copy in copiesFolder must hold the same bytes as the file it was taken from.
    for (const QString& name : expected)
        QCOMPARE(readFile(QDir(protection.copiesFolder()).filePath(name)), readFile(mod + name));
    // When nothing changed after copyAside, putBack reports ok, restores nothing, and removes the
    // whole tarnwick-update-copies folder.
    const ConfigProtection::PutBack back = protection.putBack(); // nothing changed: nothing to put back
    QVERIFY(back.ok);
    QCOMPARE(back.restored, QStringList());
    QVERIFY(!QFileInfo::exists(hl.filePath(QStringLiteral("tarnwick-update-copies"))));
}

// A copy already in tarnwick-update-copies/cstrike makes copyAside refuse with a message that
// names the copies folder in native separators, and the earlier copy keeps its bytes.
void ConfigProtectionTest::earlierCopiesAreNeverOverwritten() {
    QTemporaryDir hl;
    writeFile(hl.filePath(QStringLiteral("cstrike/server.cfg")), "today's");
    writeFile(hl.filePath(QStringLiteral("tarnwick-update-copies/cstrike/server.cfg")), "last week's");
    ConfigProtection protection(hl.path(), QStringLiteral("cstrike"));
    const QString refusal = protection.copyAside();
    QVERIFY2(refusal.contains(QDir::toNativeSeparators(protection.copiesFolder())), qPrintable(refusal));
    QCOMPARE(readFile(hl.filePath(QStringLiteral("tarnwick-update-copies/cstrike/server.cfg"))),
             QByteArray("last week's"));
}

// The disk fills while the update's changes are undone: each protected file holds the operator's
// bytes or the update's whole file, and every one not back is in the copies folder, which the
// message names.
void ConfigProtectionTest::fullDiskWhilePuttingBackLeavesEachFileWholeOrInTheCopies() {
    tw::test::SmallDisk disk(512);
    // A non-empty problem() means the small disk could not be set up here, so the test is skipped
    // instead of failed.
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    const QString mod = disk.path() + QStringLiteral("/cstrike/");
    const QStringList names = {QStringLiteral("mapcycle.txt"), QStringLiteral("motd.txt"),
                               QStringLiteral("server.cfg")};
    // Each operator's file is 20000 'o' bytes plus its name, so it is larger than the update's 100
    // 'u' bytes and unique to its name; putting it back needs more room than the update's version
    // takes.
    for (const QString& name : names)
        writeFile(mod + name, QByteArray(20000, 'o') + name.toUtf8());
    ConfigProtection protection(disk.path(), QStringLiteral("cstrike"));
    QCOMPARE(protection.copyAside(), QString());
    for (const QString& name : names) // the update rewrites them all
        writeFile(mod + name, QByteArray(100, 'u'));
    // The disk is filled only after copyAside and the update's writes, so only putBack runs short
    // of space.
    QVERIFY(disk.fill());

    const ConfigProtection::PutBack back = protection.putBack();
    QVERIFY(!back.ok);
    QVERIFY2(back.message.contains(QDir::toNativeSeparators(protection.copiesFolder())),
             qPrintable(back.message));
    // Space is freed before the files are read so that reading does not depend on the full disk.
    disk.release();
    for (const QString& name : names) {
        const QByteArray own = QByteArray(20000, 'o') + name.toUtf8();
        const QByteArray now = readFile(mod + name);
        // Each file holds either the operator's bytes or the update's, never a mix or a stub. Its
        // copy stays whole, and any file not put back is named in the message.
        QVERIFY2(now == own || now == QByteArray(100, 'u'), qPrintable(name));
        QCOMPARE(readFile(QDir(protection.copiesFolder()).filePath(name)), own);
        if (now != own)
            QVERIFY2(back.message.contains(name), qPrintable(back.message));
    }
}

QTEST_GUILESS_MAIN(ConfigProtectionTest)
#include "tst_ConfigProtection.moc"
