// "Install Server…" and "Update Server" in the main window, driven by their controls' names, with the
// SteamCMD stand-in: the first-run offer's install sets Half Life Path as Find does; the Server
// menu's update with "Validate" keeps the operator's files; Cancel in the progress dialog ends
// SteamCMD and puts them back; a window beside tarnwickd has tarnwickd update the server.
#include "HeadlessWorld.h"
#include "SteamCmdWorld.h"
#include "TestSupport.h"
#include "core/files/ServerFinder.h"
#include "core/session/LauncherSession.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tw;
using namespace tw::test;

namespace {

// The STANDIN_STEAMCMD path, typed into the dialogs' SteamCMD fields in place of a real SteamCMD.
const QString steamCmdStandin = QStringLiteral(STANDIN_STEAMCMD);

// Finds a push button among all of the dialog's descendants by its exact text; qFatal ends the run
// when none matches, so a caller always gets a button.
QPushButton& buttonNamed(QDialog& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return *button;
    qFatal("no button %s", qPrintable(text));
}

// Empty when no message was recorded, so a failed contains() check prints an empty text instead of
// reading past the end.
QString lastMessage(const RecordingPrompts& prompts) {
    return prompts.messages.empty() ? QString() : prompts.messages.back().text;
}

} // namespace

// Each slot builds its own launcher copy or HeadlessWorld. m_dir is shared by the slots and holds
// install targets and the runs file.
class ServerInstallWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void installFromTheFirstRunOffer();
    void updateFromTheServerMenu_data();
    void updateFromTheServerMenu();
    void updateBesideTarnwickdGoesToIt();

private:
    QTemporaryDir m_dir;
};

// qputenv changes the whole process, so the variables a slot sets are cleared before every slot.
void ServerInstallWindow::init() {
    for (const char* name : {"STEAMCMD_STANDIN_FAIL_RUNS", "STEAMCMD_STANDIN_RUNS", "STEAMCMD_STANDIN_HANG",
                             "STEAMCMD_STANDIN_PROGRESS"})
        qunsetenv(name);
}

// A hlds.cfg with two empty quoted fields and a search over an empty home find no server, so the
// first-run install button shows. STEAMCMD_STANDIN_FAIL_RUNS=1 makes the first SteamCMD run fail,
// so the final message reports completion after 2 runs. After the install, the target must appear
// in the session, in txtPath and as hlds.cfg's first field, and the found-server frame must be
// hidden.
void ServerInstallWindow::installFromTheFirstRunOffer() {
    DemoCopy launcher;
    writeFile(launcher.root() + QStringLiteral("/hlds.cfg"), "\"\",\"\"\r\n");
    QTemporaryDir emptyHome;
    Environment env;
    env.serverSearch = usualServerSearch(emptyHome.path());
    RecordingPrompts prompts;
    auto form = makeForm(launcher.root(), prompts, env);
    form->Form_Load();
    form->show();
    const QString target = m_dir.filePath(QStringLiteral("new server"));
    qputenv("STEAMCMD_STANDIN_FAIL_RUNS", "1");
    qputenv("STEAMCMD_STANDIN_RUNS", QFile::encodeName(m_dir.filePath(QStringLiteral("runs"))));

    QPushButton& offer = control<QPushButton>(*form, "cmdInstallServer");
    QVERIFY(offer.isVisible());
    QTest::mouseClick(&offer, Qt::LeftButton);
    auto& dialog = control<QDialog>(*form, "dlgInstallServer");
    // The folder answer is queued before Browse is clicked, and RecordingPrompts hands it back in
    // place of a folder dialog.
    prompts.folderAnswers.push_back(target);
    QTest::mouseClick(&control<QPushButton>(dialog, "cmdBrowseInstallFolder"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>(dialog, "txtInstallFolder").text(), QDir::toNativeSeparators(target));
    auto& steamCmd = control<QLineEdit>(dialog, "txtSteamCmd");
    // An empty SteamCMD field shows the help label, whose text mentions "non-free"; entering a
    // path hides it again.
    steamCmd.clear(); // none found: where to get it is shown
    QVERIFY(control<QLabel>(dialog, "lblSteamCmdHelp").isVisible());
    QVERIFY(control<QLabel>(dialog, "lblSteamCmdHelp").text().contains(QStringLiteral("non-free")));
    steamCmd.setText(steamCmdStandin);
    QVERIFY(!control<QLabel>(dialog, "lblSteamCmdHelp").isVisible());
    QTest::mouseClick(&buttonNamed(dialog, QStringLiteral("Install")), Qt::LeftButton);

    // Completion is known only once the final message is recorded; patience bounds the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!prompts.messages.empty(), patience);
    QVERIFY2(lastMessage(prompts).contains(QStringLiteral("complete after 2 SteamCMD run")),
             qPrintable(lastMessage(prompts)));
    QCOMPARE(partsOf(*form).session.halfLifePath(), target);
    QCOMPARE(control<QLineEdit>(*form, "txtPath").text(), target);
    // hlds.cfg keeps its second empty field and CRLF ending, with the encoded target as its first
    // field.
    QCOMPARE(readFile(launcher.root() + QStringLiteral("/hlds.cfg")),
             QByteArray("\"" + QFile::encodeName(target) + "\",\"\"\r\n"));
    QVERIFY(!control<QWidget>(*form, "fraFoundServer").isVisible());
    // the chosen SteamCMD is kept in the settings
    QVERIFY(readFile(launcher.root() + QStringLiteral("/tarnwick.ini"))
                .contains(QFile::encodeName(steamCmdStandin)));
}

// Both rows turn Validate on. "cancel midway" sets STEAMCMD_STANDIN_HANG and a progress value of
// 10, so run 1 is still downloading when Cancel is clicked and the message names run 1.
void ServerInstallWindow::updateFromTheServerMenu_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("told");
    QTest::newRow("validate") << false << QStringLiteral("Put back your mapcycle.txt, server.cfg");
    QTest::newRow("cancel midway") << true << QStringLiteral("SteamCMD was ended during run 1");
}

void ServerInstallWindow::updateFromTheServerMenu() {
    QFETCH(bool, cancel);
    QFETCH(QString, told);
    DemoCopy launcher;
    // The operator's server.cfg and mapcycle.txt are read before the update so the later
    // comparisons are byte for byte.
    const QByteArray ownCfg = readFile(launcher.mod(QStringLiteral("server.cfg")));
    const QByteArray ownCycle = readFile(launcher.mod(QStringLiteral("mapcycle.txt")));
    RecordingPrompts prompts;
    auto form = makeForm(launcher.root(), prompts);
    form->Form_Load();
    form->show();
    if (cancel) {
        qputenv("STEAMCMD_STANDIN_HANG", "1");
        qputenv("STEAMCMD_STANDIN_PROGRESS", "10");
    }

    control<QAction>(*form, "mnuUpdateServer").trigger();
    auto& dialog = control<QDialog>(*form, "dlgUpdateServer");
    control<QCheckBox>(dialog, "chkValidate").click();
    control<QLineEdit>(dialog, "txtSteamCmd").setText(steamCmdStandin);
    QTest::mouseClick(&buttonNamed(dialog, QStringLiteral("Update")), Qt::LeftButton);
    if (cancel) {
        // Cancel is clicked only once the stage label reads Downloading and the run label shows
        // run 1 of at most 5.
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(*form, "lblStage").text(), QStringLiteral("Downloading"),
                                  patience);
        QVERIFY(control<QLabel>(*form, "lblRun").text().contains(QStringLiteral("run 1 of at most 5")));
        QTest::mouseClick(&control<QPushButton>(*form, "cmdCancel"), Qt::LeftButton);
    }

    QTRY_VERIFY_WITH_TIMEOUT(!prompts.messages.empty(), patience);
    QVERIFY2(lastMessage(prompts).contains(told), qPrintable(lastMessage(prompts)));
    // Whether the update completes or is cancelled, the operator's server.cfg and mapcycle.txt
    // come back unchanged. server.cfg.update holds the shipped build-1 version, and supervision is
    // no longer held.
    QCOMPARE(readFile(launcher.mod(QStringLiteral("server.cfg"))), ownCfg);
    QVERIFY(readFile(launcher.mod(QStringLiteral("server.cfg.update"))).contains("shipped with build 1"));
    QCOMPARE(readFile(launcher.mod(QStringLiteral("mapcycle.txt"))), ownCycle);
    QVERIFY(!partsOf(*form).supervision.held());
}

// tarnwickd is started with --start on the world's folder, with the SteamCMD settings given to it,
// and runs one server. A window opened on the same folder does not supervise that server itself,
// so its update is carried out by tarnwickd.
void ServerInstallWindow::updateBesideTarnwickdGoesToIt() {
    HeadlessWorld world;
    world.useInThisProcess();
    world.writeOptions(updateOptions(world.port()));
    const QString log = world.launcherFolder() + QStringLiteral("/steamcmd.log");
    Headless headless(world, {QStringLiteral("--start"), QStringLiteral("--folder"), world.launcherFolder()},
                      QDir::rootPath(), steamCmdOptions(world, log));
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers().size(), 1, patience);
    const qint64 first = world.runningServers().front();
    const QString cfg = world.halfLife() + QStringLiteral("/cstrike/server.cfg");
    const QByteArray ownCfg = readFile(cfg);
    RecordingPrompts prompts;
    auto form = makeForm(world.launcherFolder(), prompts);
    form->Form_Load();
    form->show();
    QVERIFY(!partsOf(*form).supervision.supervises());

    control<QAction>(*form, "mnuUpdateServer").trigger();
    auto& dialog = control<QDialog>(*form, "dlgUpdateServer");
    // The SteamCMD field is hidden because the chosen SteamCMD comes from tarnwick.ini, written by
    // updateOptions.
    QVERIFY(!control<QLineEdit>(dialog, "txtSteamCmd").isVisible()); // tarnwickd runs its own
    control<QCheckBox>(dialog, "chkValidate").click();
    QTest::mouseClick(&buttonNamed(dialog, QStringLiteral("Update")), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(!prompts.messages.empty(), patience);
    QVERIFY2(lastMessage(prompts).contains(QStringLiteral("Put back your mapcycle.txt, server.cfg")),
             qPrintable(lastMessage(prompts)));
    // The log gets one "validate" per SteamCMD start, so a count of 1 shows the update ran once,
    // in tarnwickd.
    QCOMPARE(readFile(log).count("validate"), 1); // run by tarnwickd, once
    QCOMPARE(readFile(cfg), ownCfg);
    // The running server was ended with SIGTERM before the update and replaced afterwards; a
    // different process id proves it was started again.
    QVERIFY(world.politeEnds().contains(QStringLiteral("SIGTERM %1").arg(first)));
    QTRY_COMPARE_WITH_TIMEOUT(world.runningServers().size(), 1, patience); // tarnwickd started it again
    QVERIFY(world.runningServers().front() != first);
}

QTEST_MAIN(ServerInstallWindow)
#include "tst_ServerInstallWindow.moc"
