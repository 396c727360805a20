// The main window's server variable fields against a real server.cfg in a copy of the demo folder.
#include "ServerCfgFixture.h"
#include "TestSupport.h"
#include "gui/servercfg/ServerCfgFields.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

using namespace tw;

namespace {

// A loaded main window over a fresh demo copy whose server.cfg holds `serverCfg` (null: none).
struct LoadedForm {
    // Any server.cfg left in the demo copy is removed first, so the default (null) argument leaves
    // no file at all. QByteArray("") is empty but not null, so it still writes a zero-byte file.
    explicit LoadedForm(const QByteArray& serverCfg = {}) {
        QFile::remove(demo.mod(QStringLiteral("server.cfg")));
        if (!serverCfg.isNull())
            test::writeFile(path(), serverCfg);
        form = test::makeForm(demo.root(), prompts);
        // The spy is connected before Form_Load, so any write the loading itself causes is
        // counted. The tests that assert zero writes after loading depend on this order.
        writes = std::make_unique<QSignalSpy>(&partsOf(*form).serverCfg, &ServerCfgFields::serverCfgWritten);
        form->Form_Load();
    }
    QString path() const { return demo.mod(QStringLiteral("server.cfg")); }
    // Takes a 1-based line number, like the numbers the tests quote. QStringList::value gives an
    // empty QString when the file has fewer lines than that.
    QString line(int number) const {
        return splitLines(QString::fromLatin1(test::readFile(path()))).value(number - 1);
    }

    // Members are destroyed in reverse order. The spy goes first, then the form, and the demo
    // folder it points into goes last.
    test::DemoCopy demo;
    test::RecordingPrompts prompts;
    std::unique_ptr<Form1> form;
    std::unique_ptr<QSignalSpy> writes;
};

// What an assistive technology does to toggle a check box.
void toggle(QCheckBox* box) {
    // QVERIFY here returns only from this helper, not from the calling test. The failure is still
    // recorded for that test.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

// Returns the combo box's item texts in index order, ignoring any edit text, so a list can be
// compared without selecting anything.
QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// A text box's text, or "checked"/"unchecked"/"grayed" for a check box.
QString shownValue(const Form1& form, const char* control) {
    // A name that matches a line edit gives its text. Otherwise the control is taken to be a check
    // box.
    if (const auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(control)))
        return edit->text();
    switch (form.findChild<QCheckBox*>(QString::fromLatin1(control))->checkState()) {
    case Qt::Unchecked:
        return QStringLiteral("unchecked");
    case Qt::Checked:
        return QStringLiteral("checked");
    case Qt::PartiallyChecked:
        // PartiallyChecked falls out of the switch, so it reaches the "grayed" return below.
        break;
    }
    return QStringLiteral("grayed");
}

// The list is taken by value and `number` is 1-based. The caller's list is left unchanged and the
// edited copy is returned.
QStringList withLine(QStringList lines, int number, const QString& text) {
    lines[number - 1] = text;
    return lines;
}

} // namespace

class ServerCfgFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void designDefaultsWriteTheDocumentedFile();
    void comboListsAreFilledQuietly_data();
    void comboListsAreFilledQuietly();
    void tickingABoxWritesOnceAndCreatesAMissingFile_data();
    void tickingABoxWritesOnceAndCreatesAMissingFile();
    void typingWritesOnEveryChange_data();
    void typingWritesOnEveryChange();
    void choosingAChaseCamModeWrites();
    void readingFillsFieldsWithoutWriting();
    void readFailureKeepsEditsFromWriting_data();
    void readFailureKeepsEditsFromWriting();
    void optionalTailKeepsRemainingFields_data();
    void optionalTailKeepsRemainingFields();
    void updateNeedsAChaseCamType_data();
    void updateNeedsAChaseCamType();
    void updateWritesAfterAFailedRead();
    void handWrittenFileIsKeptOnce();
    void failedWriteKeepsTheOldFileAndReports_data();
    void failedWriteKeepsTheOldFileAndReports();
    void fileChangedOnDiskIsReplacedOnlyWhenAgreed_data();
    void fileChangedOnDiskIsReplacedOnlyWhenAgreed();
};

// With no file present, the design-time values alone must produce the fixture byte for byte, CR LF
// included. A falsy WriteServerCfg result means the write succeeded. Check3 and Check5 must stay
// grayed and disabled.
void ServerCfgFieldsTest::designDefaultsWriteTheDocumentedFile() {
    LoadedForm loaded;
    QVERIFY(!partsOf(*loaded.form).serverCfg.WriteServerCfg());

    QCOMPARE(test::readFile(loaded.path()), test::designDefaultsBytes());
    QCOMPARE(test::control<QCheckBox>(*loaded.form, "Check3").checkState(), Qt::PartiallyChecked);
    QCOMPARE(test::control<QCheckBox>(*loaded.form, "Check5").checkState(), Qt::PartiallyChecked);
    QVERIFY(!test::control<QCheckBox>(*loaded.form, "Check3").isEnabled() &&
            !test::control<QCheckBox>(*loaded.form, "Check5").isEnabled());
}

void ServerCfgFieldsTest::comboListsAreFilledQuietly_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("shown");

    // Hour items carry a leading blank (" 0" to " 23"). Minute items below 10 are zero-padded and
    // the rest carry a leading blank: 5 gives "05", 42 gives " 42".
    QStringList hours;
    for (int h = 0; h < 24; ++h)
        hours << QStringLiteral(" %1").arg(h);
    QStringList minutes;
    for (int m = 0; m < 60; ++m)
        minutes << (m < 10 ? QStringLiteral("0%1").arg(m) : QStringLiteral(" %1").arg(m));

    QTest::newRow("chase camera") << QStringLiteral("cmbChaseCam")
                                  << QStringList{QStringLiteral("Classic"), QStringLiteral("Locked"),
                                                 QStringLiteral("FreeLook")}
                                  << QStringLiteral("");
    // The shown text "0" is the edit text, not the item " 0", because no item is selected.
    QTest::newRow("start hour") << "cmbStartHour" << hours << "0";
    QTest::newRow("stop hour") << "cmbStopHour" << hours << "0";
    QTest::newRow("start minute") << "cmbStartMinute" << minutes << "00";
    QTest::newRow("stop minute") << "cmbStopMinute" << minutes << "00";
}

// Filling each list must select nothing (index -1) and must not emit serverCfgWritten. The text
// shown is whatever the edit part holds.
void ServerCfgFieldsTest::comboListsAreFilledQuietly() {
    QFETCH(QString, combo);
    QFETCH(QStringList, entries);
    QFETCH(QString, shown);

    LoadedForm loaded;
    const auto* box = loaded.form->findChild<QComboBox*>(combo);

    QCOMPARE(itemsOf(box), entries);
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->currentText(), shown);
    QCOMPARE(loaded.writes->count(), 0);
}

void ServerCfgFieldsTest::tickingABoxWritesOnceAndCreatesAMissingFile_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse click") << "mouse";
    QTest::newRow("space key") << "space";
    QTest::newRow("assistive technology") << "toggle";
}

// Mouse, keyboard and accessibility toggles must each write exactly once, and that single write
// creates the server.cfg that loading left absent.
void ServerCfgFieldsTest::tickingABoxWritesOnceAndCreatesAMissingFile() {
    QFETCH(QString, how);

    LoadedForm loaded;
    QVERIFY(loaded.prompts.messages.empty());
    QVERIFY(!partsOf(*loaded.form).serverCfg.editsHeld());
    QVERIFY(!QFile::exists(loaded.path()));
    QCheckBox* box = &test::control<QCheckBox>(*loaded.form, "chkFF");

    // A real mouse click needs the box on the current tab and the window exposed. The key and
    // accessibility routes work on the hidden form.
    if (how == u"mouse") {
        test::control<QTabWidget>(*loaded.form, "SSTab1")
            .setCurrentWidget(&test::control<QWidget>(*loaded.form, "tabServerCfg"));
        loaded.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(loaded.form.get()));
        QTest::mouseClick(box, Qt::LeftButton);
    } else if (how == u"space") {
        QTest::keyClick(box, Qt::Key_Space);
    } else {
        toggle(box);
    }

    QCOMPARE(box->checkState(), Qt::Checked);
    QCOMPARE(loaded.writes->count(), 1);
    QCOMPARE(loaded.line(11), QStringLiteral("mp_friendlyfire 1"));
    QCOMPARE(loaded.line(12), QStringLiteral("//sv_allow_download"));
}

void ServerCfgFieldsTest::typingWritesOnEveryChange_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("line"); // 0: no line carries the field
    QTest::addColumn<QString>("expected");

    QTest::newRow("time limit") << "txtTimeLimit"
                                << "123" << 32 << "mp_timelimit 123";
    QTest::newRow("freeze time, second line") << "txtFreezeTime"
                                              << "9" << 38 << "mp_freezetime 9";
    QTest::newRow("challenge time") << "txtChallengeTime"
                                    << "45" << 0 << "";
    // Quotes typed into the server name are written unescaped inside the outer pair.
    QTest::newRow("server name") << "txtServer"
                                 << "a, \"b\"" << 2 << "hostname \"a, \"b\"\"";
    // The two blanks are the separator plus the typed leading blank.
    QTest::newRow("remote console password") << "txtRconPass"
                                             << " x" << 10 << "rcon_password  x";
    QTest::newRow("server password") << "txtServerPass"
                                     << "pw" << 33 << "sv_password pw";
    // Port and players are written on commented-out lines, but still with the typed value.
    QTest::newRow("port") << "txtPort"
                          << "27016" << 25 << "//port 27016";
    QTest::newRow("players") << "txtPlayers"
                             << "16" << 3 << "//maxplayers 16";
}

void ServerCfgFieldsTest::typingWritesOnEveryChange() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, line);
    QFETCH(QString, expected);

    LoadedForm loaded;
    auto* edit = loaded.form->findChild<QLineEdit*>(field);
    // clear() may itself write. The spy is reset after it so that only the keystrokes are counted.
    edit->clear();
    loaded.writes->clear();

    // Each character is a separate key event that changes the text, so "123" must give exactly 3
    // writes.
    QTest::keyClicks(edit, typed);

    QCOMPARE(edit->text(), typed);
    QCOMPARE(loaded.writes->count(), typed.size());
    if (line > 0)
        QCOMPARE(loaded.line(line), expected);
}

void ServerCfgFieldsTest::choosingAChaseCamModeWrites() {
    LoadedForm loaded;

    test::control<QComboBox>(*loaded.form, "cmbChaseCam").setCurrentIndex(2);

    QCOMPARE(loaded.writes->count(), 1);
    QCOMPARE(loaded.line(21), QStringLiteral("mp_chasecam 2"));
}

void ServerCfgFieldsTest::readingFillsFieldsWithoutWriting() {
    QStringList lines = test::designDefaultsLines();
    lines[1] = QStringLiteral("hostname \"My, \"quoted\" server\"");
    lines[9] = QStringLiteral("rcon_password a,b ");
    lines[10] = QStringLiteral("mp_friendlyfire 2");
    lines[12] = QStringLiteral("sv_allowdownload 0");
    lines[20] = QStringLiteral("mp_chasecam 1");
    lines[23] = QStringLiteral("//hostport 27020");
    lines[37] = QStringLiteral("mp_freezetime 4");
    const QByteArray file = test::crlfFile(lines);

    // Loading must leave the file byte-identical, with no write, no prompt and no held edits.
    LoadedForm loaded(file);

    QCOMPARE(loaded.writes->count(), 0);
    QCOMPARE(test::readFile(loaded.path()), file);
    QVERIFY(loaded.prompts.messages.empty());
    QVERIFY(!partsOf(*loaded.form).serverCfg.editsHeld());
    QCOMPARE(test::control<QLineEdit>(*loaded.form, "txtServer").text(),
             QStringLiteral("My, \"quoted\" server"));
    QCOMPARE(test::control<QLineEdit>(*loaded.form, "txtRconPass").text(), QStringLiteral("a,b "));
    QCOMPARE(test::control<QCheckBox>(*loaded.form, "chkFF").checkState(), Qt::PartiallyChecked);
    QCOMPARE(test::control<QCheckBox>(*loaded.form, "chkAllowDownload").checkState(), Qt::Unchecked);
    QCOMPARE(test::control<QComboBox>(*loaded.form, "cmbChaseCam").currentText(), QStringLiteral("Locked"));
    QCOMPARE(test::control<QLineEdit>(*loaded.form, "txtPort").text(), QStringLiteral("27020"));
    QCOMPARE(test::control<QLineEdit>(*loaded.form, "txtFreezeTime").text(), QStringLiteral("4"));
}

void ServerCfgFieldsTest::readFailureKeepsEditsFromWriting_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("nameRead");     // line 2 was read before the failure
    QTest::addColumn<bool>("downloadRead"); // line 13 was read before the failure

    // a file whose lines 2 and 13 differ from the form's design-time values
    QStringList lines = withLine(test::designDefaultsLines(), 2, QStringLiteral("hostname \"Before\""));
    lines = withLine(lines, 13, QStringLiteral("sv_allowdownload 0"));
    // Stores the FailureKind as its int value, since the column is declared as int. The test
    // compares that value with the first line of the report.
    const auto kind = [](FailureKind k) { return static_cast<int>(k); };

    QTest::newRow("37 lines") << test::crlfFile(lines.mid(0, 37)) << kind(FailureKind::ReadPastEnd) << true
                              << true;
    QTest::newRow("check number 3") << test::crlfFile(
                                           withLine(lines, 11, QStringLiteral("mp_friendlyfire 3")))
                                    << kind(FailureKind::NumberOutOfRange) << true << false;
    QTest::newRow("huge number") << test::crlfFile(
                                        withLine(lines, 13, QStringLiteral("sv_allowdownload 70000")))
                                 << kind(FailureKind::NumberOutOfRange) << true << false;
    QTest::newRow("short line 2") << test::crlfFile(withLine(lines, 2, QStringLiteral("hostname \"")))
                                  << kind(FailureKind::ReadPastEnd) << false << false;
    QTest::newRow("empty file") << QByteArray("") << kind(FailureKind::ReadPastEnd) << false << false;
}

// A failed read holds edits. The report's first line is the failure kind number and its third line
// names the file being opened. Fields that were not read keep their design values: an empty server
// name and a checked download box.
void ServerCfgFieldsTest::readFailureKeepsEditsFromWriting() {
    QFETCH(QByteArray, file);
    QFETCH(int, failure);
    QFETCH(bool, nameRead);
    QFETCH(bool, downloadRead);

    LoadedForm loaded(file);

    QVERIFY(partsOf(*loaded.form).serverCfg.editsHeld());
    const QString context = QStringLiteral("Opening ") + QDir::toNativeSeparators(loaded.path());
    QCOMPARE(loaded.prompts.messages.size(), 1u);
    const QStringList report = loaded.prompts.messages.front().text.split(QLatin1Char('\n'));
    QCOMPARE(report.value(0), QString::number(failure));
    QCOMPARE(report.value(2), context);
    QCOMPARE(test::control<QLineEdit>(*loaded.form, "txtServer").text(),
             nameRead ? QStringLiteral("Before") : QString());
    QCOMPARE(test::control<QCheckBox>(*loaded.form, "chkAllowDownload").checkState(),
             downloadRead ? Qt::Unchecked : Qt::Checked);

    // Neither edit may write while edits are held, so the broken file stays byte-identical.
    toggle(&test::control<QCheckBox>(*loaded.form, "chkFF"));
    QTest::keyClicks(&test::control<QLineEdit>(*loaded.form, "txtServer"), QStringLiteral("x"));

    QCOMPARE(loaded.writes->count(), 0);
    QCOMPARE(test::readFile(loaded.path()), file);
}

void ServerCfgFieldsTest::optionalTailKeepsRemainingFields_data() {
    QTest::addColumn<int>("lineCount");
    QTest::newRow("ends after 38") << 38;
    QTest::newRow("ends after 44") << 44;
    QTest::newRow("all 45") << 45;
}

void ServerCfgFieldsTest::optionalTailKeepsRemainingFields() {
    QFETCH(int, lineCount);

    struct Tail {
        int line;
        const char* text;
        const char* control;
        const char* fromFile;
    };
    const Tail tail[] = {
        {39, "sv_maxspeed 320", "txtMaxSpeed", "320"},
        {40, "mp_autobalanceteams 2", "txtAutoBalance", "2"},
        {41, "mp_tkpunish 1", "chkTKPunish", "checked"},
        {43, "mp_forcechasecam  1", "chkChaseCam", "checked"},
        {44, "mp_logmessages  1", "chkLogMessages", "checked"},
        {45, "mp_hostagepenalty 3", "txtHostagePenalty", "3"},
    };
    QStringList lines = test::designDefaultsLines();
    for (const Tail& t : tail)
        lines[t.line - 1] = QString::fromLatin1(t.text);

    // A form loaded with no file supplies the design-time value of every control for comparison.
    LoadedForm design;
    LoadedForm loaded(test::crlfFile(lines.mid(0, lineCount)));

    QVERIFY(loaded.prompts.messages.empty());
    QVERIFY(!partsOf(*loaded.form).serverCfg.editsHeld());
    for (const Tail& t : tail) {
        const QString expected =
            t.line <= lineCount ? QString::fromLatin1(t.fromFile) : shownValue(*design.form, t.control);
        QCOMPARE(shownValue(*loaded.form, t.control), expected);
    }
}

void ServerCfgFieldsTest::updateNeedsAChaseCamType_data() {
    QTest::addColumn<QString>("chaseCamText");
    QTest::addColumn<bool>("written");

    // Update is refused when the chase camera text is empty, a lone blank, or starts with a tab.
    QTest::newRow("no text") << "" << false;
    QTest::newRow("one space") << " " << false;
    QTest::newRow("tab-led") << "\tLocked" << false;
    // Text typed into the combo with no item selected is accepted, and written as "mp_chasecam-1"
    // with no blank.
    QTest::newRow("typed, nothing selected") << "Locked" << true;
}

void ServerCfgFieldsTest::updateNeedsAChaseCamType() {
    QFETCH(QString, chaseCamText);
    QFETCH(bool, written);

    LoadedForm loaded;
    test::control<QComboBox>(*loaded.form, "cmbChaseCam").setEditText(chaseCamText);
    // The file and write count are taken after setEditText, and prompts are cleared, so only
    // Update's own effects are checked.
    const QByteArray before = test::readFile(loaded.path());
    const int writesBefore = loaded.writes->count();
    loaded.prompts.messages.clear();

    // A refused update must leave the file and the write count unchanged and show exactly one
    // information box.
    test::control<QAction>(*loaded.form, "mnuUpdate").trigger();

    if (written) {
        QVERIFY(loaded.prompts.messages.empty());
        QCOMPARE(loaded.writes->count(), writesBefore + 1);
        QCOMPARE(loaded.line(21), QStringLiteral("mp_chasecam-1"));
    } else {
        QCOMPARE(loaded.writes->count(), writesBefore);
        QCOMPARE(test::readFile(loaded.path()), before);
        QCOMPARE(loaded.prompts.messages.size(), 1u);
        const test::RecordingPrompts::Message& shown = loaded.prompts.messages.front();
        QCOMPARE(shown.text, QStringLiteral("Not updated, you need to choose a ChaseCam type."));
        QCOMPARE(shown.title, QStringLiteral("Tarnwick"));
        QCOMPARE(shown.icon, QMessageBox::Information);
    }
}

void ServerCfgFieldsTest::updateWritesAfterAFailedRead() {
    LoadedForm loaded(test::crlfFile(test::designDefaultsLines().mid(0, 37)));
    QVERIFY(partsOf(*loaded.form).serverCfg.editsHeld());
    QCOMPARE(test::control<QComboBox>(*loaded.form, "cmbChaseCam").currentText(), QStringLiteral("Classic"));

    test::control<QAction>(*loaded.form, "mnuUpdate").trigger();

    QCOMPARE(loaded.writes->count(), 1);
    QCOMPARE(loaded.line(45), QStringLiteral("mp_hostagepenalty 0"));
    QVERIFY(partsOf(*loaded.form).serverCfg.editsHeld());
}

// A file whose first line is not recognized gives no values and no failure, so the server name
// stays empty.
void ServerCfgFieldsTest::handWrittenFileIsKeptOnce() {
    const QByteArray handWritten("hostname \"Mine\"\r\nmp_friendlyfire 1\r\n");
    LoadedForm loaded(handWritten);
    QVERIFY(loaded.prompts.messages.empty());
    QVERIFY(!partsOf(*loaded.form).serverCfg.editsHeld());
    QCOMPARE(test::control<QLineEdit>(*loaded.form, "txtServer").text(), QString());

    // Both toggles write. The first copies the hand-written file to server.cfg.bak, and the second
    // leaves that copy as it was. The first line then becomes the launcher's own header.
    toggle(&test::control<QCheckBox>(*loaded.form, "chkFF"));
    toggle(&test::control<QCheckBox>(*loaded.form, "chkFF"));

    QCOMPARE(loaded.writes->count(), 2);
    QCOMPARE(test::readFile(loaded.path() + QStringLiteral(".bak")), handWritten);
    QCOMPARE(loaded.line(1), QStringLiteral("//Marrowby's Server.cfg"));
}

void ServerCfgFieldsTest::failedWriteKeepsTheOldFileAndReports_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QByteArray>("oldFile"); // null: none

    QTest::newRow("read-only file") << "read-only" << test::designDefaultsBytes();
    QTest::newRow("mod folder missing") << "no mod folder" << QByteArray();
    // a hand-written file is first copied to server.cfg.bak, where a folder stands in the way
    QTest::newRow("copy of a hand-written file blocked") << "bak folder" << QByteArray("sv_lan 1\r\n");
}

void ServerCfgFieldsTest::failedWriteKeepsTheOldFileAndReports() {
    QFETCH(QString, obstacle);
    QFETCH(QByteArray, oldFile);

    // Three obstacles are set up after loading. The read-only case drops the owner's write
    // permission. The no-mod-folder case removes the folder, and is skipped on Windows (Wine) when
    // the folder cannot be removed. The bak case puts a non-empty folder at server.cfg.bak.
    LoadedForm loaded(oldFile);
    const QString bakFolder = loaded.path() + QStringLiteral(".bak");
    if (obstacle == u"read-only")
        QVERIFY(QFile::setPermissions(loaded.path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    else if (obstacle == u"no mod folder") {
        const bool removed = test::removeFolder(loaded.demo.mod());
        if (!removed && test::onWindows())
            QSKIP(test::wineKeepsWatchedFolders);
        QVERIFY(removed);
    } else
        test::writeFile(bakFolder + QStringLiteral("/occupied"), "in the way");

    // Two separate edits each try to write while the obstacle is in place.
    toggle(&test::control<QCheckBox>(*loaded.form, "chkFF"));
    QTest::keyClicks(&test::control<QLineEdit>(*loaded.form, "txtTimeLimit"), QStringLiteral("0"));

    // No write may succeed, the old file must stay (or stay absent), and only one warning box may
    // appear.
    QCOMPARE(loaded.writes->count(), 0);
    QCOMPARE(QFile::exists(loaded.path()), !oldFile.isNull());
    QCOMPARE(test::readFile(loaded.path()), oldFile);
    QCOMPARE(loaded.prompts.messages.size(), 1u); // one box for the failure, not one per edit
    const test::RecordingPrompts::Message& shown = loaded.prompts.messages.front();
    QVERIFY2(shown.text.startsWith(QStringLiteral("Could not save ") +
                                   QDir::toNativeSeparators(loaded.path()) + QStringLiteral(": ")),
             qPrintable(shown.text));
    QCOMPARE(shown.icon, QMessageBox::Warning);

    // once the obstacle is gone the next edit writes again
    if (obstacle == u"read-only")
        QVERIFY(QFile::setPermissions(loaded.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    else if (obstacle == u"no mod folder")
        QVERIFY(QDir().mkpath(loaded.demo.mod()));
    else
        QVERIFY(QDir(bakFolder).removeRecursively());
    toggle(&test::control<QCheckBox>(*loaded.form, "chkFF"));
    QCOMPARE(loaded.writes->count(), 1);
    QCOMPARE(loaded.line(11), QStringLiteral("mp_friendlyfire 0"));
}

void ServerCfgFieldsTest::fileChangedOnDiskIsReplacedOnlyWhenAgreed_data() {
    QTest::addColumn<bool>("agreed");
    QTest::newRow("the operator replaces it") << true;
    QTest::newRow("the operator keeps it") << false;
}

// Someone edits server.cfg by hand while the window is open; the next edit in the window must not
// throw that away unasked.
void ServerCfgFieldsTest::fileChangedOnDiskIsReplacedOnlyWhenAgreed() {
    QFETCH(bool, agreed);
    // The file is replaced after it was read, and the queued answer decides the reply to the
    // question the next edit raises.
    LoadedForm loaded(test::demoServerCfgNamed(QStringLiteral("As read")));
    QVERIFY(loaded.prompts.messages.empty());
    const QByteArray changed = test::demoServerCfgNamed(QStringLiteral("Changed on disk"));
    test::writeFile(loaded.path(), changed);
    loaded.prompts.answers.push_back(agreed);

    toggle(&test::control<QCheckBox>(*loaded.form, "chkFF"));

    QCOMPARE(loaded.prompts.messages.size(), 1u);
    const test::RecordingPrompts::Message& asked = loaded.prompts.messages.front();
    QCOMPARE(asked.icon, QMessageBox::Question);
    QVERIFY2(asked.text.startsWith(QDir::toNativeSeparators(loaded.path()) +
                                   QStringLiteral(" was changed on disk")),
             qPrintable(asked.text));
    const QString backup = loaded.path() + QStringLiteral(".bak");
    if (agreed) {
        QCOMPARE(loaded.writes->count(), 1);
        QCOMPARE(loaded.line(2), QStringLiteral("hostname \"As read\""));
        QCOMPARE(loaded.line(11), QStringLiteral("mp_friendlyfire 1"));
        QCOMPARE(test::readFile(backup), changed);
    } else {
        // When the operator refuses, the changed file stays, no backup is made, and the form
        // reloads from it. The next edit then writes without a second question.
        QCOMPARE(loaded.writes->count(), 0);
        QCOMPARE(test::readFile(loaded.path()), changed);
        QVERIFY(!QFileInfo::exists(backup));
        // the form now shows the file, and writes it on the next edit without asking again
        QCOMPARE(test::control<QLineEdit>(*loaded.form, "txtServer").text(),
                 QStringLiteral("Changed on disk"));
        toggle(&test::control<QCheckBox>(*loaded.form, "chkFF"));
        QCOMPARE(loaded.prompts.messages.size(), 1u);
        QCOMPARE(loaded.writes->count(), 1);
        QCOMPARE(loaded.line(2), QStringLiteral("hostname \"Changed on disk\""));
    }
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(ServerCfgFieldsTest)
#include "tst_ServerCfgFields.moc"
