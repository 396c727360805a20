// Choosing folders, following the path field and the mod.
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace tw;
using namespace tw::test;

// Each slot runs against a fresh DemoCopy and a loaded form built over its root by init. The
// form's dialogs go through m_prompts, so a test queues folder answers there and then reads back
// which messages were shown. Qt Test calls init before each slot and cleanup after it.
class FoldersTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findHalfLifeLoadsAndSaves();
    void findHalfLifeCancelled();
    void findHalfLifeWithoutMapCycleGoesOn();
    void findHalfLifeBlocksEditsUntilServerCfgIsRead();
    void findRefusesAPathHoldingAQuote_data();
    void findRefusesAPathHoldingAQuote();
    void findServerDocCancelled();
    void findServerDocReportsAFailedSave();
    void typingAPathReportsEachMissingMapsFolder();
    void modFollowsItsText();
    void foundServerIsOffered_data();
    void foundServerIsOffered();
    void useItOpensTheFoundServer();

private:
    // Owns the demo folder tree whose root holds the hlds.cfg the form reads and rewrites, so
    // cleanup destroys it only after m_form.
    std::unique_ptr<DemoCopy> m_demo;
    // Passed to makeForm: folderAnswers feeds the form's folder choices in the order they were
    // pushed, and messages records each shown message with its title and text.
    RecordingPrompts m_prompts;
    std::unique_ptr<Form1> m_form;
};

// Builds the form over the demo root and runs Form_Load. It then requires that the load showed
// nothing, so every test starts from a quiet form already pointed at the demo folder.
void FoldersTest::init() {
    m_demo = std::make_unique<DemoCopy>();
    // Qt Test reuses one FoldersTest object for all slots, so answers and messages left over from
    // the previous slot are cleared here.
    m_prompts = {};
    m_form = makeForm(m_demo->root(), m_prompts);
    m_form->Form_Load();
    QCOMPARE(m_prompts.texts(), QStringList{});
}

// The form is released before the demo tree so it never outlives the folders it was opened on.
void FoldersTest::cleanup() {
    m_form.reset();
    m_demo.reset();
}

// A second demo copy is chosen through the Find button. The session path, the path field, the map
// cycle list and the map box must all follow it, and the first copy's hlds.cfg must now store the
// new folder.
void FoldersTest::findHalfLifeLoadsAndSaves() {
    DemoCopy other;
    // A single entry makes the expected results exact: lstMapCycle holds one row and cmbMap's
    // first item is cs_italy.
    writeFile(other.mod(QStringLiteral("mapcycle.txt")), "cs_italy\r\n");
    m_prompts.folderAnswers.push_back(other.halfLife());
    // Clicked through QTest, so the button's connection to the handler is exercised too; later
    // tests call cmdFindHL_Click directly.
    QTest::mouseClick(&control<QPushButton>(*m_form, "cmdFindHL"), Qt::LeftButton);

    QCOMPARE(m_prompts.texts(), QStringList{});
    QCOMPARE(partsOf(*m_form).session.halfLifePath(), other.halfLife());
    QCOMPARE(control<QLineEdit>(*m_form, "txtPath").text(), other.halfLife());
    QCOMPARE(control<QListWidget>(*m_form, "lstMapCycle").count(), 1);
    QCOMPARE(control<QComboBox>(*m_form, "cmbMap").itemText(0), QStringLiteral("cs_italy"));
    // Settings layout: the game folder as the first quoted field, an empty second field, then
    // CRLF. For example, a folder /tmp/a/hl gives "/tmp/a/hl","" followed by \r\n.
    QCOMPARE(readFile(m_demo->root() + QStringLiteral("/hlds.cfg")),
             QByteArray("\"" + other.halfLife().toUtf8() + "\",\"\"\r\n"));
}

// No folder answer is queued, so the choice comes back empty. The test expects the one message, a
// cleared session path, empty map and MOTD lists and an untouched hlds.cfg, while the path field
// still shows the old folder.
void FoldersTest::findHalfLifeCancelled() {
    // Read before the click so the settings file can be compared byte for byte afterwards.
    const QByteArray settings = readFile(m_demo->root() + QStringLiteral("/hlds.cfg"));
    QTest::mouseClick(&control<QPushButton>(*m_form, "cmdFindHL"), Qt::LeftButton);

    QCOMPARE(m_prompts.texts(), QStringList{QStringLiteral("Couldn't find folder.")});
    // The title of the message is checked as well as its text.
    QCOMPARE(m_prompts.messages.front().title, QStringLiteral("Tarnwick"));
    QCOMPARE(partsOf(*m_form).session.halfLifePath(), QString());
    QCOMPARE(control<QLineEdit>(*m_form, "txtPath").text(), m_demo->halfLife());
    QCOMPARE(control<QListWidget>(*m_form, "lstMapCycle").count(), 0);
    QCOMPARE(control<QComboBox>(*m_form, "cmbMap").count(), 0);
    QCOMPARE(control<QListWidget>(*m_form, "lstMotd").count(), 0);
    QCOMPARE(readFile(m_demo->root() + QStringLiteral("/hlds.cfg")), settings);
}

// A missing map cycle is reported and the switch goes on: the MOTD, the settings file and the new
// folder's server.cfg are loaded, so an edit keeps what that server.cfg held.
void FoldersTest::findHalfLifeWithoutMapCycleGoesOn() {
    DemoCopy other;
    // Without mapcycle.txt the map cycle load fails; the test then checks that the rest of the
    // switch still happens.
    QFile::remove(other.mod(QStringLiteral("mapcycle.txt")));
    // The distinct server name shows whether the new folder's server.cfg was really read:
    // txtServer must show it at the end of the switch.
    QByteArray held = demoServerCfgNamed(QStringLiteral("Other Name"));
    // Guards the test data. The later replace needs this exact line, or the expected bytes would
    // equal held unchanged.
    QVERIFY(held.contains("Other Name") && held.contains("mp_friendlyfire 0\r\n"));
    writeFile(other.mod(QStringLiteral("server.cfg")), held);
    m_prompts.folderAnswers.push_back(other.halfLife());
    m_form->cmdFindHL_Click();

    // Only the map cycle failure is reported. Its text ends with "Opening " and the native form of
    // the missing file's path.
    QCOMPARE(m_prompts.messages.size(), size_t(1));
    QVERIFY(m_prompts.messages.front().text.endsWith(
        QStringLiteral("Opening ") + QDir::toNativeSeparators(other.mod(QStringLiteral("mapcycle.txt")))));
    QCOMPARE(readFile(m_demo->root() + QStringLiteral("/hlds.cfg")),
             QByteArray("\"" + other.halfLife().toUtf8() + "\",\"\"\r\n"));
    QVERIFY(control<QListWidget>(*m_form, "lstMotd").count() > 0);
    QCOMPARE(control<QLineEdit>(*m_form, "txtServer").text(), QStringLiteral("Other Name"));

    // A click on chkFF rewrites server.cfg right away. The expected bytes are held with only the
    // friendly-fire line flipped, which shows the rest of the new server.cfg was kept.
    control<QCheckBox>(*m_form, "chkFF").click();
    held.replace("mp_friendlyfire 0\r\n", "mp_friendlyfire 1\r\n");
    QCOMPARE(readFile(other.mod(QStringLiteral("server.cfg"))), held);
}

// The settings file cannot be written, so the switch ends before the new server.cfg is read: edits
// then write neither folder's server.cfg.
void FoldersTest::findHalfLifeBlocksEditsUntilServerCfgIsRead() {
    DemoCopy other;
    const QByteArray otherHeld = readFile(other.mod(QStringLiteral("server.cfg")));
    const QByteArray ownHeld = readFile(m_demo->mod(QStringLiteral("server.cfg")));
    // With the owner allowed only to read hlds.cfg, saving the new folder fails. That failure is
    // the point where the switch stops.
    QFile::setPermissions(m_demo->root() + QStringLiteral("/hlds.cfg"), QFileDevice::ReadOwner);
    m_prompts.folderAnswers.push_back(other.halfLife());
    m_form->cmdFindHL_Click();

    // The single message names hlds.cfg in native separators, not the chosen folder.
    QCOMPARE(m_prompts.messages.size(), size_t(1));
    QVERIFY(m_prompts.messages.front().text.endsWith(
        QStringLiteral("Opening ") + QDir::toNativeSeparators(m_demo->root() + QStringLiteral("/hlds.cfg"))));
    // Both a check box edit and a typed edit are tried. Each server.cfg must stay byte-identical
    // to what was read before the switch.
    control<QCheckBox>(*m_form, "chkFF").click();
    QTest::keyClicks(&control<QLineEdit>(*m_form, "txtServer"), QStringLiteral("x"));
    QCOMPARE(readFile(other.mod(QStringLiteral("server.cfg"))), otherHeld);
    QCOMPARE(readFile(m_demo->mod(QStringLiteral("server.cfg"))), ownHeld);
}

// Runs the same body once for each Find button. The bool column picks cmdFindHL_Click when true
// and cmdFindSD_Click when false.
void FoldersTest::findRefusesAPathHoldingAQuote_data() {
    QTest::addColumn<bool>("halfLife"); // which Find button
    QTest::newRow("Half-Life folder") << true;
    QTest::newRow("ServerDoc folder") << false;
}

// The settings file keeps folders in double quotes, so a folder holding one would read back cut short.
void FoldersTest::findRefusesAPathHoldingAQuote() {
    QFETCH(bool, halfLife);
#ifdef Q_OS_WIN
    // Skipped on Windows, where such a folder cannot be created.
    QSKIP("Windows file names cannot hold a double quote");
#endif
    const QByteArray settings = readFile(m_demo->root() + QStringLiteral("/hlds.cfg"));
    const QString folder = m_demo->root() + QStringLiteral("/say \"hi\"");
    // With cstrike/maps present the folder otherwise looks like a server folder, so the quote is
    // what the message must name.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/cstrike/maps")));
    // Filled beforehand so the check at the end can show the ServerDoc field was not overwritten
    // by the refused choice.
    control<QLineEdit>(*m_form, "txtServerDoc").setText(QStringLiteral("/opt/serverdoc"));
    m_prompts.folderAnswers.push_back(folder);
    if (halfLife)
        m_form->cmdFindHL_Click();
    else
        m_form->cmdFindSD_Click();

    QCOMPARE(m_prompts.messages.size(), size_t(1));
    const QString shown = m_prompts.messages.front().text;
    // The message must both name the folder and mention the double quote. On failure, QVERIFY2
    // prints the shown text.
    QVERIFY2(shown.contains(QDir::toNativeSeparators(folder)) &&
                 shown.contains(QStringLiteral("double quote")),
             qPrintable(shown));
    // A refusal leaves hlds.cfg, both path fields and the session untouched, whichever button was
    // used.
    QCOMPARE(readFile(m_demo->root() + QStringLiteral("/hlds.cfg")), settings);
    QCOMPARE(control<QLineEdit>(*m_form, "txtServerDoc").text(), QStringLiteral("/opt/serverdoc"));
    QCOMPARE(control<QLineEdit>(*m_form, "txtPath").text(), m_demo->halfLife());
    QVERIFY(partsOf(*m_form).session.halfLifePath() != folder);
}

// A cancelled ServerDoc choice shows the message, empties txtServerDoc and saves hlds.cfg with an
// empty second field. chkServerDoc must stay enabled and unchecked.
void FoldersTest::findServerDocCancelled() {
    control<QLineEdit>(*m_form, "txtServerDoc").setText(QStringLiteral("/opt/serverdoc"));
    m_form->cmdFindSD_Click();

    QCOMPARE(m_prompts.texts(), QStringList{QStringLiteral("Couldn't find folder.")});
    QCOMPARE(control<QLineEdit>(*m_form, "txtServerDoc").text(), QString());
    QCOMPARE(readFile(m_demo->root() + QStringLiteral("/hlds.cfg")),
             QByteArray("\"" + m_demo->halfLife().toUtf8() + "\",\"\"\r\n"));
    QVERIFY(control<QCheckBox>(*m_form, "chkServerDoc").isEnabled());
    QCOMPARE(control<QCheckBox>(*m_form, "chkServerDoc").checkState(), Qt::Unchecked);
}

// Saving the ServerDoc folder fails because hlds.cfg is read-only. The message names hlds.cfg, and
// the field still shows the folder that was chosen.
void FoldersTest::findServerDocReportsAFailedSave() {
    QFile::setPermissions(m_demo->root() + QStringLiteral("/hlds.cfg"), QFileDevice::ReadOwner);
    m_prompts.folderAnswers.push_back(QStringLiteral("/opt/serverdoc"));
    m_form->cmdFindSD_Click();

    QCOMPARE(m_prompts.messages.size(), size_t(1));
    QVERIFY(m_prompts.messages.front().text.contains(
        QDir::toNativeSeparators(m_demo->root() + QStringLiteral("/hlds.cfg"))));
    QCOMPARE(control<QLineEdit>(*m_form, "txtServerDoc").text(), QStringLiteral("/opt/serverdoc"));
}

void FoldersTest::typingAPathReportsEachMissingMapsFolder() {
    QLineEdit* path = &control<QLineEdit>(*m_form, "txtPath");
    path->clear();
    // Drops any message caused by clearing the field, so the count below covers only the typed
    // keys.
    m_prompts.messages.clear();
    // keyClicks types one character at a time, so the field holds "/" and then "/x". Each edit
    // looks for <path>/cstrike/maps and reports the one it cannot open.
    QTest::keyClicks(path, QStringLiteral("/x"));

    QCOMPARE(m_prompts.messages.size(), size_t(2)); // "/" and "/x"
    QVERIFY(m_prompts.messages.back().text.endsWith(
        QStringLiteral("Opening ") + QDir::toNativeSeparators(QStringLiteral("/x/cstrike/maps"))));

    // a path that leads to a maps folder points the maps list there
    m_prompts.messages.clear();
    DemoCopy other;
    // One map fewer than a full demo copy, which lists 10 in useItOpensTheFoundServer, so File2
    // must hold 9.
    QFile::remove(other.mod(QStringLiteral("maps/de_dust.bsp")));
    path->setText(other.halfLife());
    QCOMPARE(m_prompts.texts(), QStringList{});
    QCOMPARE(control<QListWidget>(*m_form, "File2").count(), 9);
    QCOMPARE(partsOf(*m_form).session.halfLifePath(),
             m_demo->halfLife()); // the path field alone does not change it
}

// A form is built over an hlds.cfg with an empty first field, meaning no stored folder. A new form
// is needed because init's form has already loaded the demo path. Typing into the mod box updates
// session.modFolder at once.
void FoldersTest::modFollowsItsText() {
    // without a stored folder the mod box stays open for the operator
    writeFile(m_demo->root() + QStringLiteral("/hlds.cfg"), "\"\",\"\"\r\n");
    RecordingPrompts prompts;
    auto form = makeForm(m_demo->root(), prompts);
    form->Form_Load();
    QVERIFY(control<QComboBox>(*form, "cmbMod").isEnabled());
    control<QComboBox>(*form, "cmbMod").setEditText(QStringLiteral("valve"));
    QCOMPARE(partsOf(*form).session.modFolder(), QStringLiteral("valve"));
}

namespace {
// A home folder whose SteamCMD folder ~/hlds holds a server with the demo's mod folder.
void installServerBelowHome(const DemoCopy& home) {
    // Moves the copy's game folder to <root>/hlds and places an hlds.exe there, so the copy looks
    // like an installed server below that home.
    QVERIFY(QDir().rename(home.halfLife(), home.root() + QStringLiteral("/hlds")));
    writeFile(home.root() + QStringLiteral("/hlds/hlds.exe"), "MZ");
}

// Only serverSearch is set, from usualServerSearch with the temporary root as home; the other
// Environment members keep their defaults.
Environment searchingBelow(const QString& home) {
    Environment env;
    env.serverSearch = usualServerSearch(home);
    return env;
}
} // namespace

// offered means the found-server frame is shown. serverInstalled decides whether it offers "Use
// it" or an install button.
void FoldersTest::foundServerIsOffered_data() {
    QTest::addColumn<bool>("folderSet");
    QTest::addColumn<bool>("serverInstalled");
    QTest::addColumn<bool>("offered");
    QTest::newRow("no folder, server found") << false << true << true;
    QTest::newRow("no folder, nothing found: an install is offered") << false << false << true;
    QTest::newRow("folder set") << true << true << false;
}

void FoldersTest::foundServerIsOffered() {
    QFETCH(bool, folderSet);
    QFETCH(bool, serverInstalled);
    QFETCH(bool, offered);
    DemoCopy home;
    if (serverInstalled)
        installServerBelowHome(home);
    // Empty when no folder is set; otherwise the installed hlds folder, or halfLife() when nothing
    // was installed. For example, the "folder set" row installs a server, so it stores
    // <root>/hlds.
    const QString stored = !folderSet        ? QString()
                           : serverInstalled ? home.root() + QStringLiteral("/hlds")
                                             : home.halfLife();
    writeFile(home.root() + QStringLiteral("/hlds.cfg"), "\"" + stored.toUtf8() + "\",\"\"\r\n");
    // Read back after writing so the final check compares the exact bytes Form_Load found.
    const QByteArray settings = readFile(home.root() + QStringLiteral("/hlds.cfg"));
    RecordingPrompts prompts;
    auto form = makeForm(home.root(), prompts, searchingBelow(home.root()));
    form->Form_Load();

    QCOMPARE(prompts.texts(), QStringList{});
    // isVisibleTo the form is used because the form is never shown here, and isVisible would be
    // false for every control.
    QCOMPARE(control<QWidget>(*form, "fraFoundServer").isVisibleTo(form.get()), offered);
    QCOMPARE(control<QPushButton>(*form, "cmdInstallServer").isVisibleTo(form.get()),
             offered && !serverInstalled);
    QCOMPARE(control<QPushButton>(*form, "cmdUseServer").isVisibleTo(form.get()), offered && serverInstalled);
    if (offered && serverInstalled) {
        QCOMPARE(control<QLabel>(*form, "lblFoundServer").text(),
                 QStringLiteral("Found a server in ") +
                     QDir::toNativeSeparators(home.root() + QStringLiteral("/hlds")));
        QCOMPARE(control<QPushButton>(*form, "cmdUseServer").text(), QStringLiteral("Use it"));
    }
    // never chosen silently
    QCOMPARE(partsOf(*form).session.halfLifePath(), stored);
    QCOMPARE(readFile(home.root() + QStringLiteral("/hlds.cfg")), settings);
}

// "Use it" is reached from Find with the keyboard and opens the folder as Find would.
void FoldersTest::useItOpensTheFoundServer() {
    DemoCopy home;
    writeFile(home.root() + QStringLiteral("/hlds.cfg"), "\"\",\"\"\r\n");
    installServerBelowHome(home);
    const QString server = home.root() + QStringLiteral("/hlds");
    RecordingPrompts prompts;
    auto form = makeForm(home.root(), prompts, searchingBelow(home.root()));
    form->Form_Load();
    // The window must be shown and active before keyboard focus and Tab movement behave as they do
    // for an operator.
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));

    control<QPushButton>(*form, "cmdFindHL").setFocus();
    // Tab from cmdFindHL must land on cmdUseServer, which checks the tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &control<QPushButton>(*form, "cmdUseServer"));
    // The accessible description ends with the found folder, so a screen reader announces where
    // "Use it" leads.
    QVERIFY(control<QPushButton>(*form, "cmdUseServer")
                .accessibleDescription()
                .endsWith(QDir::toNativeSeparators(server)));
    // Space presses the focused button, just as a keyboard user would.
    QTest::keyClick(&control<QPushButton>(*form, "cmdUseServer"), Qt::Key_Space);

    QCOMPARE(prompts.texts(), QStringList{});
    QCOMPARE(partsOf(*form).session.halfLifePath(), server);
    QCOMPARE(control<QLineEdit>(*form, "txtPath").text(), server);
    // Counts from the demo copy: 10 maps in File2 and 5 map cycle entries, which also fill cmbMap.
    QCOMPARE(control<QListWidget>(*form, "File2").count(), 10);
    QCOMPARE(control<QListWidget>(*form, "lstMapCycle").count(), 5);
    QCOMPARE(control<QComboBox>(*form, "cmbMap").count(), 5);
    QVERIFY(control<QListWidget>(*form, "lstMotd").count() > 0);
    QCOMPARE(readFile(home.root() + QStringLiteral("/hlds.cfg")),
             QByteArray("\"" + server.toUtf8() + "\",\"\"\r\n"));
    // The frame must hide once the server is in use. Plain isVisible works here because the form
    // is shown.
    QVERIFY(!control<QWidget>(*form, "fraFoundServer").isVisible());
}

// QTEST_MAIN makes the application object and runs each private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FoldersTest)
#include "tst_folders.moc"
