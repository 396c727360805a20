/*
 * Tests how SteamCMD is located: the order of candidate paths from steamCmdCandidates, the choice
 * of the first one that can run by findSteamCmd, and the message steamCmdProblem gives for a
 * chosen path. Each test builds its own SteamCmdPlaces from a chosen path, PATH folders, a home
 * folder, a Windows folder and a windows flag, so the machine's own environment is not read. Only
 * the /usr/games check touches real files outside a temporary folder.
 */
#include "core/steamcmd/SteamCmdLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using tw::SteamCmdPlaces;

class SteamCmdLocation : public QObject {
    Q_OBJECT
private slots:
    void candidatesInOrder_data();
    void candidatesInOrder();
    void findsTheFirstThatRuns();
    void problemOfAChoice_data();
    void problemOfAChoice();
};

void SteamCmdLocation::candidatesInOrder_data() {
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("pathFolders");
    QTest::addColumn<QStringList>("expected");
    // The relative "bin" entry is absent from every expected list, so only absolute PATH folders
    // give candidates, each with "steamcmd" appended, in PATH order.
    const QStringList path = {QStringLiteral("/opt/bin"), QStringLiteral("bin"), QStringLiteral("/usr/bin")};
    // The Linux order is the PATH folders, then /usr/games/steamcmd, then home +
    // "/steamcmd/steamcmd.sh".
    QTest::newRow("linux") << false << QString() << path
                           << QStringList{QStringLiteral("/opt/bin/steamcmd"),
                                          QStringLiteral("/usr/bin/steamcmd"),
                                          QStringLiteral("/usr/games/steamcmd"),
                                          QStringLiteral("/home/op/steamcmd/steamcmd.sh")};
    // A chosen path comes first; with an empty PATH only the two fixed places follow it.
    QTest::newRow("linux, chosen first")
        << false << QStringLiteral("/srv/sc/steamcmd.sh") << QStringList{}
        << QStringList{QStringLiteral("/srv/sc/steamcmd.sh"), QStringLiteral("/usr/games/steamcmd"),
                       QStringLiteral("/home/op/steamcmd/steamcmd.sh")};
    // On Windows the PATH folders give nothing: the list is the fourth field's steamcmd.exe, then
    // C:/steamcmd/steamcmd.exe.
    QTest::newRow("windows") << true << QString() << path
                             << QStringList{QStringLiteral("C:/Tarnwick/steamcmd.exe"),
                                            QStringLiteral("C:/steamcmd/steamcmd.exe")};
    QTest::newRow("windows, chosen first")
        << true << QStringLiteral("D:/sc/steamcmd.exe") << path
        << QStringList{QStringLiteral("D:/sc/steamcmd.exe"), QStringLiteral("C:/Tarnwick/steamcmd.exe"),
                       QStringLiteral("C:/steamcmd/steamcmd.exe")};
}

void SteamCmdLocation::candidatesInOrder() {
    QFETCH(bool, windows);
    QFETCH(QString, chosen);
    QFETCH(QStringList, pathFolders);
    QFETCH(QStringList, expected);
    // Home is /home/op and the fourth field is C:/Tarnwick in every row, so only the flag, the
    // choice and PATH vary.
    SteamCmdPlaces places{chosen, pathFolders, QStringLiteral("/home/op"), QStringLiteral("C:/Tarnwick"),
                          windows};
    QCOMPARE(tw::steamCmdCandidates(places), expected);
}

namespace {
// Writes a small shell script, creating its parent folders first. A failing QVERIFY here returns
// only from this helper, so the test goes on but is marked as failed.
void makeFile(const QString& path, bool executable) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // The permissions are set outright rather than left to the umask, so a file made without
    // ExeOwner has no exec bit at all.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    QVERIFY(file.setPermissions(permissions));
}
} // namespace

// A PATH entry with a file that cannot be run and one holding a folder named steamcmd are passed over.
void SteamCmdLocation::findsTheFirstThatRuns() {
    QTemporaryDir root;
    const QString notRunnable = root.filePath(QStringLiteral("a"));
    const QString folderNamed = root.filePath(QStringLiteral("b"));
    const QString runs = root.filePath(QStringLiteral("c"));
    makeFile(notRunnable + QStringLiteral("/steamcmd"), false);
    QDir().mkpath(folderNamed + QStringLiteral("/steamcmd"));
    makeFile(runs + QStringLiteral("/steamcmd"), true);
    const QString home = root.filePath(QStringLiteral("home"));
    makeFile(home + QStringLiteral("/steamcmd/steamcmd.sh"), true);

    // Trace with no choice: a is passed over because its steamcmd cannot run, b because its
    // steamcmd is a folder, and c is returned.
    SteamCmdPlaces places{QString(), {notRunnable, folderNamed, runs}, home, QString(), false};
    QCOMPARE(tw::findSteamCmd(places), runs + QStringLiteral("/steamcmd"));
    // With only the unrunnable folder left, the search falls through to the fixed places.
    // /usr/games is read from the real file system, hence the skip before expecting the home
    // script.
    places.pathFolders = {notRunnable};
    if (QFileInfo(QStringLiteral("/usr/games/steamcmd")).isExecutable())
        QSKIP("this machine has SteamCMD in /usr/games");
    QCOMPARE(tw::findSteamCmd(places), home + QStringLiteral("/steamcmd/steamcmd.sh"));
    places.chosen = notRunnable + QStringLiteral("/steamcmd"); // a choice that cannot run is passed over too
    QCOMPARE(tw::findSteamCmd(places), home + QStringLiteral("/steamcmd/steamcmd.sh"));
    // Clearing home removes the last runnable candidate, so the result is an empty string, not a
    // path that fails to run.
    places.home.clear();
    QCOMPARE(tw::findSteamCmd(places), QString());
}

void SteamCmdLocation::problemOfAChoice_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Only a substring of each message is checked; an empty expected value means the choice must
    // give no problem text at all.
    QTest::newRow("runs") << QStringLiteral("runs/steamcmd") << QString();
    QTest::newRow("missing") << QStringLiteral("missing/steamcmd") << QStringLiteral("was not found at");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("is not a program");
    QTest::newRow("not executable") << QStringLiteral("plain/steamcmd") << QStringLiteral("not executable");
}

void SteamCmdLocation::problemOfAChoice() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QTemporaryDir root;
    makeFile(root.filePath(QStringLiteral("runs/steamcmd")), true);
    makeFile(root.filePath(QStringLiteral("plain/steamcmd")), false);
    QDir().mkpath(root.filePath(QStringLiteral("folder")));
    // Every row gets the same fresh tree: one runnable file, one plain file and one empty folder,
    // while "missing" is never created.
    const QString problem = tw::steamCmdProblem(root.filePath(name));
    if (expected.isEmpty())
        QCOMPARE(problem, QString());
    else
        QVERIFY2(problem.contains(expected), qPrintable(problem));
}

QTEST_GUILESS_MAIN(SteamCmdLocation)
#include "tst_SteamCmdLocation.moc"
