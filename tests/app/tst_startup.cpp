// Start-up load: mods list, launcher settings file and what hangs on the Half-Life folder.
#include "TestSupport.h"
#include "gui/editors/MapCycleEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace tw;
using namespace tw::test;

// Each test loads a fresh demo copy into a form and checks the prompts it recorded, the controls
// and the session state that the load left behind.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void demoFolderLoadsQuietly();
    void modsList_data();
    void modsList();
    void failuresEndTheLoad_data();
    void failuresEndTheLoad();
    void missingEditorFileStillLoadsServerCfg_data();
    void missingEditorFileStillLoadsServerCfg();
    void emptyHalfLifeFolderIsNoFailure();
    void missingMapsFolderIsReportedTwice();
    void reportBoxShowsThreeLines();
};

namespace {
// Builds the third line of a failure report: the word Opening and the path with native separators.
QString opening(const QString& path) {
    return QStringLiteral("Opening ") + QDir::toNativeSeparators(path);
}

} // namespace

// An untouched demo copy must load with no prompt at all; the expected counts below come from the
// demo copy's own files.
void StartupTest::demoFolderLoadsQuietly() {
    DemoCopy demo;
    RecordingPrompts prompts;
    auto form = makeForm(demo.root(), prompts);
    form->Form_Load();

    QCOMPARE(prompts.texts(), QStringList{});
    QCOMPARE(control<QLineEdit>(*form, "txtPath").text(), demo.halfLife());
    QCOMPARE(partsOf(*form).session.halfLifePath(), demo.halfLife());
    QCOMPARE(partsOf(*form).session.modFolder(), QStringLiteral("cstrike"));
    QCOMPARE(control<QComboBox>(*form, "cmbMod").currentText(), QStringLiteral("cstrike"));
    QVERIFY(!control<QComboBox>(*form, "cmbMod").isEnabled()); // locked for the rest of the run
    QCOMPARE(control<QListWidget>(*form, "File2").count(), 10);
    QCOMPARE(control<QListWidget>(*form, "lstMapCycle").count(), 5);
    QCOMPARE(control<QComboBox>(*form, "cmbMap").count(), 5);
    QVERIFY(!control<QCheckBox>(*form, "chkServerDoc").isEnabled()); // no ServerDoc folder stored
    QCOMPARE(control<QCheckBox>(*form, "chkServerDoc").checkState(), Qt::Unchecked);
    QCOMPARE(form->windowTitle(), QStringLiteral("Tarnwick: Idle"));
    QVERIFY(partsOf(*form).mapCycle.rowHeight() > 0);
    QCOMPARE(control<QListWidget>(*form, "lstMapCycle").item(0)->text(),
             QStringLiteral("de_dust2")); // the measuring row is gone
}

void StartupTest::modsList_data() {
    QTest::addColumn<QByteArray>("mods");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("modFolder");
    // Mods.txt is split at commas as well as at line ends, and a blank line stays as an empty
    // item; dod is listed first, so it becomes the mod folder.
    QTest::newRow("comma and blank line") << QByteArray("dod,valve\r\n\r\ncstrike\r\n")
                                          << QStringList{QStringLiteral("dod"), QStringLiteral("valve"),
                                                         QStringLiteral(""), QStringLiteral("cstrike")}
                                          << QStringLiteral("dod");
    // With an empty Mods.txt the combo box stays empty and the session keeps cstrike.
    QTest::newRow("empty list") << QByteArray() << QStringList{} << "cstrike";
}

// The mod is the first item of the list once a Half-Life folder is stored; with none, "cstrike" stays.
void StartupTest::modsList() {
    QFETCH(QByteArray, mods);
    QFETCH(QStringList, items);
    QFETCH(QString, modFolder);
    DemoCopy demo;
    // The first listed mod must load without a failure prompt, so it gets a maps folder and a map
    // cycle.
    QDir(demo.halfLife()).mkpath(QStringLiteral("dod/maps"));
    writeFile(demo.halfLife() + QStringLiteral("/dod/mapcycle.txt"), "dod_anzio\r\n");
    writeFile(demo.root() + QStringLiteral("/Mods.txt"), mods);
    RecordingPrompts prompts;
    auto form = makeForm(demo.root(), prompts);
    form->Form_Load();

    QStringList shown;
    for (int i = 0; i < control<QComboBox>(*form, "cmbMod").count(); ++i)
        shown << control<QComboBox>(*form, "cmbMod").itemText(i);
    QCOMPARE(shown, items);
    QCOMPARE(partsOf(*form).session.modFolder(), modFolder);
    // The combo box is locked once a Half-Life folder is stored, even when the list has no items.
    QVERIFY(!control<QComboBox>(*form, "cmbMod").isEnabled());
}

void StartupTest::failuresEndTheLoad_data() {
    QTest::addColumn<QString>("remove");      // file of the demo copy to delete first
    QTest::addColumn<QByteArray>("settings"); // replaces hlds.cfg when not empty
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("contextFile"); // relative to the demo copy
    QTest::addColumn<bool>("settingsLoaded");

    // Each row breaks one step of the load; the load stops at that step and shows one report whose
    // first line is the failure kind's number and whose last line names the file being opened.
    QTest::newRow("no mods list") << "Mods.txt" << QByteArray() << int(FailureKind::FileNotFound)
                                  << "Mods.txt" << false;
    QTest::newRow("first run: no hlds.cfg")
        << "hlds.cfg" << QByteArray() << int(FailureKind::FileNotFound) << "hlds.cfg" << false;
    // hlds.cfg exists, but its single quoted field leaves the reader short of fields, giving
    // ReadPastEnd.
    QTest::newRow("one field only") << "" << QByteArray("\"C:\\games\"\r\n") << int(FailureKind::ReadPastEnd)
                                    << "hlds.cfg" << false;
}

void StartupTest::failuresEndTheLoad() {
    QFETCH(QString, remove);
    QFETCH(QByteArray, settings);
    QFETCH(int, kind);
    QFETCH(QString, contextFile);
    QFETCH(bool, settingsLoaded);

    DemoCopy demo;
    if (!remove.isEmpty())
        QVERIFY(QFile::remove(demo.root() + QStringLiteral("/") + remove));
    if (!settings.isEmpty())
        writeFile(demo.root() + QStringLiteral("/hlds.cfg"), settings);
    RecordingPrompts prompts;
    auto form = makeForm(demo.root(), prompts);
    form->Form_Load();

    // Exactly one report is shown: after the failure no later step runs to add another.
    QCOMPARE(prompts.messages.size(), size_t(1));
    const auto& box = prompts.messages.front();
    QCOMPARE(box.title, QStringLiteral("Tarnwick"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    // The report text holds the kind number, the description and the opening line, one per line.
    const QStringList lines = box.text.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].toInt(), kind);
    QCOMPARE(lines[2], opening(demo.root() + QStringLiteral("/") + contextFile));

    // txtPath is filled only when hlds.cfg was read, and none of these rows gets that far.
    QCOMPARE(control<QLineEdit>(*form, "txtPath").text().isEmpty(), !settingsLoaded);
    QCOMPARE(control<QComboBox>(*form, "cmbMap").count(), 0);
    QCOMPARE(partsOf(*form).session.modFolder(), QStringLiteral("cstrike"));
    QVERIFY(control<QCheckBox>(*form, "chkServerDoc").isEnabled()); // the last step did not run
}

void StartupTest::missingEditorFileStillLoadsServerCfg_data() {
    QTest::addColumn<QString>("missing");
    QTest::newRow("no mapcycle.txt") << "mapcycle.txt";
    QTest::newRow("no motd.txt") << "motd.txt";
}

// A missing map cycle or MOTD is reported and the load goes on: server.cfg is read into the form,
// so the next edit writes what the file held, not the form's defaults.
void StartupTest::missingEditorFileStillLoadsServerCfg() {
    QFETCH(QString, missing);
    DemoCopy demo;
    QVERIFY(QFile::remove(demo.mod(missing)));
    // The check that the text holds mp_friendlyfire 0 guards the replace done later, which would
    // otherwise leave the expected bytes equal to the held ones and prove nothing.
    const QByteArray held = demoServerCfgNamed(QStringLiteral("Kept Name"));
    QVERIFY(held.contains("Kept Name") && held.contains("mp_friendlyfire 0\r\n"));
    writeFile(demo.mod(QStringLiteral("server.cfg")), held);
    RecordingPrompts prompts;
    auto form = makeForm(demo.root(), prompts);
    form->Form_Load();

    QCOMPARE(prompts.messages.size(), size_t(1));
    // Taking the text from its third line onward keeps only the opening line, which must name the
    // missing file.
    QCOMPARE(prompts.messages.front().text.section(u'\n', 2), opening(demo.mod(missing)));
    QCOMPARE(control<QLineEdit>(*form, "txtServer").text(), QStringLiteral("Kept Name"));
    // Without mapcycle.txt the list stays empty; a missing MOTD still leaves the five entries of
    // the demo map cycle.
    QCOMPARE(control<QListWidget>(*form, "lstMapCycle").count(),
             missing == QStringLiteral("mapcycle.txt") ? 0 : 5);
    QVERIFY(!control<QCheckBox>(*form, "chkServerDoc").isEnabled()); // the load ran to its end

    // The click saves server.cfg at once; the expected bytes are the held file with only the
    // friendly-fire line changed, so every other setting came from the file and not from the form.
    control<QCheckBox>(*form, "chkFF").click();
    QByteArray expected = held;
    expected.replace("mp_friendlyfire 0\r\n", "mp_friendlyfire 1\r\n");
    QCOMPARE(readFile(demo.mod(QStringLiteral("server.cfg"))), expected);
}

void StartupTest::emptyHalfLifeFolderIsNoFailure() {
    DemoCopy demo;
    // The Half-Life folder field is empty and the ServerDoc path holds a comma; the quotes keep
    // that comma inside the second field.
    writeFile(demo.root() + QStringLiteral("/hlds.cfg"), "\"\",\"/opt/server doc, with comma\"\r\n");
    RecordingPrompts prompts;
    auto form = makeForm(demo.root(), prompts);
    form->Form_Load();

    QCOMPARE(prompts.texts(), QStringList{});
    QCOMPARE(control<QLineEdit>(*form, "txtPath").text(), QString());
    QCOMPARE(partsOf(*form).session.halfLifePath(), QString());
    QCOMPARE(control<QLineEdit>(*form, "txtServerDoc").text(), QStringLiteral("/opt/server doc, with comma"));
    QVERIFY(control<QComboBox>(*form, "cmbMod").isEnabled()); // not locked without a folder
    QCOMPARE(control<QListWidget>(*form, "File2").count(), 0);
    QVERIFY(control<QCheckBox>(*form, "chkServerDoc").isEnabled());
    QCOMPARE(control<QCheckBox>(*form, "chkServerDoc").checkState(), Qt::Unchecked);
}

void StartupTest::missingMapsFolderIsReportedTwice() {
    DemoCopy demo;
    // Two steps of the load use the maps folder, and each reports it missing, giving two identical
    // prompts.
    QVERIFY(QDir(demo.mod(QStringLiteral("maps"))).removeRecursively());
    RecordingPrompts prompts;
    auto form = makeForm(demo.root(), prompts);
    form->Form_Load();

    // The expected text is built from the kind's number, the kind's own description and the
    // opening line, joined by newlines.
    const QString expected = QStringLiteral("%1\n%2\n%3")
                                 .arg(int(FailureKind::FolderNotFound))
                                 .arg(Failure{FailureKind::FolderNotFound, {}}.description())
                                 .arg(opening(demo.mod(QStringLiteral("maps"))));
    QCOMPARE(prompts.texts(), (QStringList{expected, expected}));
    QCOMPARE(control<QListWidget>(*form, "lstMapCycle").count(), 0);

    // server.cfg was not read, so an edit must not replace it with the form's defaults
    const QByteArray held = readFile(demo.mod(QStringLiteral("server.cfg")));
    // The click would normally save server.cfg, but here the save must be held back so that the
    // bytes read just before stay as they were.
    control<QCheckBox>(*form, "chkFF").click();
    QCOMPARE(readFile(demo.mod(QStringLiteral("server.cfg"))), held);
}

// The real box: title, no icon, the three lines.
void StartupTest::reportBoxShowsThreeLines() {
    // No RecordingPrompts is used here, so Form_Load opens a real modal QMessageBox, and the
    // lambda below answers it.
    DemoCopy demo;
    QFile::remove(demo.root() + QStringLiteral("/hlds.cfg"));
    Environment env;
    env.launcherFolder = demo.root();
    Form1 form(env);

    QString title, text;
    // The icon starts as Warning so that the NoIcon check fails if the box is never read.
    QMessageBox::Icon icon = QMessageBox::Warning;
    // The zero-delay timer fires inside the box's own event loop after Form_Load has opened it;
    // QTRY_VERIFY waits until the box is the active modal widget, then the values are copied and
    // the box accepted so that Form_Load can return.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    form.Form_Load();

    QCOMPARE(title, QStringLiteral("Tarnwick"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(text,
             QStringLiteral("1001\nFile not found\n") + opening(demo.root() + QStringLiteral("/hlds.cfg")));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
