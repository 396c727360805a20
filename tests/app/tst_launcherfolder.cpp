// Where the launcher keeps its own files: beside a copy used in place, else in the per-user folder.
#include "TestSupport.h"
#include "core/files/LauncherFolder.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace tw;
using namespace tw::test;

// Tests chooseLauncherFolder. It takes candidate folders in order, the per-user folder and the
// launcher version, and returns the chosen folder plus a setUp failure, which is empty on success.
class LauncherFolderTest : public QObject {
    Q_OBJECT
private slots:
    void portableFolderIsKept_data();
    void portableFolderIsKept();
    void userFolderIsMadeReady_data();
    void userFolderIsMadeReady();
    void firstRunOpensQuietly();
    void unwritableUserFolderIsReported();
};

// The two flags say which candidates hold Mods.txt, and chosen names the folder expected to win.
void LauncherFolderTest::portableFolderIsKept_data() {
    QTest::addColumn<bool>("modsInWorking");
    QTest::addColumn<bool>("modsInProgram");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("working folder") << true << false << "working";
    QTest::newRow("program folder") << false << true << "program";
    QTest::newRow("both: working folder first") << true << true << "working";
}

// A candidate holding Mods.txt is used in place: no per-user folder is made and its Mods.txt is
// left as it was. When both candidates hold one, the first one in the list wins.
void LauncherFolderTest::portableFolderIsKept() {
    QFETCH(bool, modsInWorking);
    QFETCH(bool, modsInProgram);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("working"));
    QDir(dir.path()).mkpath(QStringLiteral("program"));
    if (modsInWorking)
        writeFile(dir.path() + QStringLiteral("/working/Mods.txt"), "dod\r\n");
    if (modsInProgram)
        writeFile(dir.path() + QStringLiteral("/program/Mods.txt"), "dod\r\n");

    const QString user = dir.path() + QStringLiteral("/config/Tarnwick");
    const LauncherFolderChoice choice = chooseLauncherFolder(
        {dir.path() + QStringLiteral("/working"), dir.path() + QStringLiteral("/program")}, user,
        QStringLiteral("3.2"));

    QCOMPARE(choice.folder, dir.path() + QStringLiteral("/") + chosen);
    QVERIFY(!choice.setUp);
    QVERIFY(!QFileInfo::exists(user)); // nothing is made for a copy used in place
    QCOMPARE(readFile(choice.folder + QStringLiteral("/Mods.txt")), QByteArray("dod\r\n"));
}

void LauncherFolderTest::userFolderIsMadeReady_data() {
    // An empty earlierMods means no earlier run, and then none of the earlier files are written.
    // The last three columns give the expected file contents afterwards.
    QTest::addColumn<QByteArray>("earlierMods"); // empty: no earlier run
    QTest::addColumn<QByteArray>("earlierSettings");
    QTest::addColumn<QByteArray>("earlierVersion");
    QTest::addColumn<QByteArray>("mods");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("version");

    // A first run fills the user folder with defaults: cstrike as the only mod, an empty quoted
    // pair of folders and the current version.
    QTest::newRow("first run") << QByteArray() << QByteArray() << QByteArray() << QByteArray("cstrike\r\n")
                               << QByteArray("\"\",\"\"\r\n") << QByteArray("3.2\r\n");
    QTest::newRow("earlier run keeps the operator's files")
        << QByteArray("dod\r\n") << QByteArray("\"/srv/hl\",\"\"\r\n") << QByteArray("3.2\r\n")
        << QByteArray("dod\r\n") << QByteArray("\"/srv/hl\",\"\"\r\n") << QByteArray("3.2\r\n");
    // Only twversion.txt changes, from 3.1 to 3.2; Mods.txt and hlds.cfg keep the operator's
    // content.
    QTest::newRow("upgraded launcher names its own version")
        << QByteArray("dod\r\n") << QByteArray("\"/srv/hl\",\"\"\r\n") << QByteArray("3.1\r\n")
        << QByteArray("dod\r\n") << QByteArray("\"/srv/hl\",\"\"\r\n") << QByteArray("3.2\r\n");
}

void LauncherFolderTest::userFolderIsMadeReady() {
    QFETCH(QByteArray, earlierMods);
    QFETCH(QByteArray, earlierSettings);
    QFETCH(QByteArray, earlierVersion);
    QFETCH(QByteArray, mods);
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, version);
    QTemporaryDir dir;
    const QString user = dir.path() + QStringLiteral("/config/Tarnwick");
    if (!earlierMods.isEmpty()) {
        writeFile(user + QStringLiteral("/Mods.txt"), earlierMods);
        writeFile(user + QStringLiteral("/hlds.cfg"), earlierSettings);
        writeFile(user + QStringLiteral("/twversion.txt"), earlierVersion);
    }

    // the working folder is the home folder, as when started from the desktop menu
    const LauncherFolderChoice choice =
        chooseLauncherFolder({dir.path(), dir.path() + QStringLiteral("/bin")}, user, QStringLiteral("3.2"));

    QCOMPARE(choice.folder, user);
    QVERIFY(!choice.setUp);
    QCOMPARE(readFile(user + QStringLiteral("/Mods.txt")), mods);
    QCOMPARE(readFile(user + QStringLiteral("/hlds.cfg")), settings);
    QCOMPARE(readFile(user + QStringLiteral("/twversion.txt")), version);
}

// The installed launcher's first run: the window opens on the new folder without any message.
void LauncherFolderTest::firstRunOpensQuietly() {
    QTemporaryDir home;
    const QString user = home.path() + QStringLiteral("/.config/Tarnwick");
    // Run twice: the first pass creates the user folder and the second finds it already made. Both
    // must open without messages, offer only cstrike, leave the path empty and keep the mod box
    // enabled.
    for (int run = 1; run <= 2; ++run) {
        const LauncherFolderChoice choice = chooseLauncherFolder({home.path()}, user, QStringLiteral("3.2"));
        QCOMPARE(choice.folder, user);
        RecordingPrompts prompts;
        auto form = makeForm(choice.folder, prompts);
        form->Form_Load();

        QCOMPARE(prompts.texts(), QStringList{});
        QCOMPARE(control<QComboBox>(*form, "cmbMod").count(), 1);
        QCOMPARE(control<QComboBox>(*form, "cmbMod").itemText(0), QStringLiteral("cstrike"));
        QCOMPARE(partsOf(*form).session.modFolder(), QStringLiteral("cstrike"));
        QCOMPARE(control<QLineEdit>(*form, "txtPath").text(), QString());
        QVERIFY(control<QComboBox>(*form, "cmbMod").isEnabled());
        QVERIFY(control<QComboBox>(*form, "cmbStartHour").count() > 0); // the load ran to its end
    }
}

void LauncherFolderTest::unwritableUserFolderIsReported() {
    // A folder holding no files that the test tries to make read-only. A non-empty problem() means
    // that could not be done here, so the test is skipped.
    ReadOnlyFolder locked(std::map<QString, QByteArray>{});
    if (!locked.problem().isEmpty())
        QSKIP(qPrintable(locked.problem()));
    QTemporaryDir working;
    const LauncherFolderChoice choice = chooseLauncherFolder(
        {working.path()}, locked.path() + QStringLiteral("/Tarnwick"), QStringLiteral("3.2"));

    // The user folder is still returned even though it could not be written. The failure travels
    // in setUp as CannotWrite.
    QCOMPARE(choice.folder, locked.path() + QStringLiteral("/Tarnwick"));
    QVERIFY(choice.setUp.has_value());
    QCOMPARE(choice.setUp->kind, FailureKind::CannotWrite);
}

// QTEST_MAIN runs each private slot, and the .moc include builds the Q_OBJECT class declared here.
QTEST_MAIN(LauncherFolderTest)
#include "tst_launcherfolder.moc"
