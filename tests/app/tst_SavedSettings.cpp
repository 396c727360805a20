// What the operator set comes back: the Command Line tab, "Always Up", "Restart If Hung" and the
// schedule are saved in tarnwick.ini beside hlds.cfg at each edit, and the form's defaults hold only
// where nothing was saved.
#include "TestSupport.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace tw;

namespace {

// Only the settings member of what readServerSettings returns is kept; the other members are not
// looked at here.
ServerSettings savedIn(const QString& launcherFolder) {
    return readServerSettings(launcherFolder).settings;
}

} // namespace

// Saving is checked twice over: in memory through the ini text, and through forms that are built,
// edited and destroyed, then built again on the same folder.
class tst_SavedSettings : public QObject {
    Q_OBJECT
private slots:
    void iniKeepsEveryText_data();
    void iniKeepsEveryText();
    void defaultsHoldWhereNothingWasSaved_data();
    void defaultsHoldWhereNothingWasSaved();
    void formComesBackAfterARestart();
    void hldsCfgKeepsItsFolders();
    void failedSaveIsReportedOnce();
};

void tst_SavedSettings::iniKeepsEveryText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("de_dust2");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks at both ends") << QStringLiteral("  de dust  ");
    // Quotes, backslashes, a trailing backslash and the characters = ; # [ ] are the ones an ini
    // writer could misread as syntax.
    QTest::newRow("quotes and backslashes") << QStringLiteral("\"C:\\maps\\a\"b\\");
    QTest::newRow("ini punctuation") << QStringLiteral("a=b;c#d[e]");
    QTest::newRow("beyond ASCII") << QStringLiteral("d\u00e9j\u00e0_vu \u043a\u0430\u0440\u0442\u0430");
}

void tst_SavedSettings::iniKeepsEveryText() {
    QFETCH(QString, text);
    ServerSettings settings;
    settings.map = text;
    settings.heapSize = text;
    settings.schedule.startHour = text;
    settings.steamCmdPath = text;
    // PartiallyChecked is used so that the round trip must keep all three check states, not just
    // on and off.
    settings.lan = Qt::PartiallyChecked;
    settings.alwaysUp = Qt::Checked;
    // Seven states, one for each day, mixing all three values so that a shifted or dropped day
    // changes the result.
    settings.schedule.days = {Qt::Checked,   Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked,
                              Qt::Unchecked, Qt::Unchecked, Qt::Checked};
    ServerSettings read;
    // The round trip stays in memory: the text settingsIniText makes is parsed back into an empty
    // ServerSettings, with no file written.
    readSettingsIni(settingsIniText(settings), read);
    QCOMPARE(read.map, text);
    QCOMPARE(read.heapSize, text);
    QCOMPARE(read.schedule.startHour, text);
    // Comparing the whole struct also covers the fields not named in the three checks above.
    QVERIFY(read == settings);
}

void tst_SavedSettings::defaultsHoldWhereNothingWasSaved_data() {
    // A null value writes no tarnwick.ini, which is not the same as an empty one.
    QTest::addColumn<QByteArray>("ini"); // null: no tarnwick.ini
    QTest::addColumn<QString>("heapSize");
    QTest::addColumn<bool>("restartIfHung");
    QTest::addColumn<Qt::CheckState>("alwaysUp");

    QTest::newRow("no file") << QByteArray() << QString() << false << Qt::Unchecked;
    QTest::newRow("an older file with one option")
        << QByteArray("[Server]\nRestartIfHung=true\n") << QString() << true << Qt::Unchecked;
    // Each key is read on its own: HeapSize=4096 is taken, while AlwaysUp=7 and
    // RestartIfHung=maybe keep their defaults, and CR LF line ends are read as well as LF.
    QTest::newRow("unreadable values keep the defaults")
        << QByteArray("[Server]\r\nHeapSize=4096\r\nAlwaysUp=7\r\nRestartIfHung=maybe\r\n")
        << QStringLiteral("4096") << false << Qt::Unchecked;
    QTest::newRow("a key in another section")
        << QByteArray("[Other]\nHeapSize=1\nAlwaysUp=1\n") << QString() << false << Qt::Unchecked;
    // Section and key names match in any case and blanks around the key and the value are ignored,
    // so " alwaysup = 1 " under [server] reads as Checked.
    QTest::newRow("ticked") << QByteArray("[server]\n alwaysup = 1 \n") << QString() << false << Qt::Checked;
}

void tst_SavedSettings::defaultsHoldWhereNothingWasSaved() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, heapSize);
    QFETCH(bool, restartIfHung);
    QFETCH(Qt::CheckState, alwaysUp);
    test::DemoCopy demo;
    if (!ini.isNull())
        test::writeFile(demo.root() + QStringLiteral("/tarnwick.ini"), ini);
    test::RecordingPrompts prompts;
    auto form = test::makeForm(demo.root(), prompts);
    form->Form_Load();
    QCOMPARE(test::control<QLineEdit>(*form, "txtHeapSize").text(), heapSize);
    QCOMPARE(test::control<QCheckBox>(*form, "chkRestartIfHung").isChecked(), restartIfHung);
    QCOMPARE(test::control<QCheckBox>(*form, "ChkAlwaysUp").checkState(), alwaysUp);
    // An unreadable value keeps its default without telling the operator.
    QVERIFY(prompts.messages.empty());
}

void tst_SavedSettings::formComesBackAfterARestart() {
    test::DemoCopy demo;
    test::RecordingPrompts prompts;
    {
        auto form = test::makeForm(demo.root(), prompts);
        form->Form_Load();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        test::control<QTabWidget>(*form, "SSTab1").setCurrentIndex(0);
        QLineEdit& heap = test::control<QLineEdit>(*form, "txtHeapSize");
        // keyClicks appends to the text; the field starts empty in the demo, so typing "64000"
        // leaves exactly "64000".
        heap.setFocus();
        QTest::keyClicks(&heap, QStringLiteral("64000"));
        QComboBox& map = test::control<QComboBox>(*form, "cmbMap");
        // The last map in the list is picked; the check below that the saved map is not empty
        // rules out an empty list passing.
        map.setCurrentIndex(map.count() - 1);
        QTest::mouseClick(&test::control<QCheckBox>(*form, "ChkAlwaysUp"), Qt::LeftButton);
        QTest::mouseClick(&test::control<QCheckBox>(*form, "chkRestartIfHung"), Qt::LeftButton);
        test::control<QCheckBox>(*form, "ChkTuesday").setCheckState(Qt::Checked);
        // Index 8 is compared through currentText, so the test does not depend on which hours the
        // list holds.
        test::control<QComboBox>(*form, "cmbStartHour").setCurrentIndex(8);
        test::control<QCheckBox>(*form, "chkTime").setCheckState(Qt::Checked);

        // saved at each edit, before the window closes
        const ServerSettings saved = savedIn(demo.root());
        QCOMPARE(saved.heapSize, QStringLiteral("64000"));
        QVERIFY(!saved.map.isEmpty());
        QCOMPARE(saved.map, map.currentText());
        QCOMPARE(saved.alwaysUp, Qt::Checked);
        QVERIFY(saved.restartIfHung);
        // days[2] is where the state of ChkTuesday is kept.
        QCOMPARE(saved.schedule.days[2], Qt::Checked);
        QCOMPARE(saved.schedule.startHour, test::control<QComboBox>(*form, "cmbStartHour").currentText());
        QCOMPARE(saved.schedule.enabled, Qt::Checked);
    }
    // Read after the first form is destroyed, so the second form loads from the file alone.
    const ServerSettings saved = savedIn(demo.root());
    auto form = test::makeForm(demo.root(), prompts);
    form->Form_Load();
    QCOMPARE(test::control<QLineEdit>(*form, "txtHeapSize").text(), saved.heapSize);
    QCOMPARE(test::control<QComboBox>(*form, "cmbMap").currentText(), saved.map);
    QCOMPARE(test::control<QCheckBox>(*form, "ChkAlwaysUp").checkState(), Qt::Checked);
    QVERIFY(test::control<QCheckBox>(*form, "chkRestartIfHung").isChecked());
    QCOMPARE(test::control<QCheckBox>(*form, "ChkTuesday").checkState(), Qt::Checked);
    // Monday was never touched and must stay unticked, so loading sets only the days that were
    // saved.
    QCOMPARE(test::control<QCheckBox>(*form, "ChkMonday").checkState(), Qt::Unchecked);
    QCOMPARE(test::control<QComboBox>(*form, "cmbStartHour").currentText(), saved.schedule.startHour);
    QCOMPARE(test::control<QCheckBox>(*form, "chkTime").checkState(), Qt::Checked);
    // loading the form changed nothing that was saved
    QVERIFY(savedIn(demo.root()) == saved);
    QVERIFY(prompts.messages.empty());
}

void tst_SavedSettings::hldsCfgKeepsItsFolders() {
    test::DemoCopy demo;
    const QByteArray hldsCfg = test::readFile(demo.root() + QStringLiteral("/hlds.cfg"));
    test::RecordingPrompts prompts;
    auto form = test::makeForm(demo.root(), prompts);
    form->Form_Load();
    // setText without key clicks must still save the players count.
    test::control<QLineEdit>(*form, "txtPlayers").setText(QStringLiteral("16"));
    test::control<QCheckBox>(*form, "chkRestartIfHung").setChecked(true);
    QCOMPARE(savedIn(demo.root()).players, QStringLiteral("16"));
    // Saving the launcher's options must not rewrite hlds.cfg.
    QCOMPARE(test::readFile(demo.root() + QStringLiteral("/hlds.cfg")), hldsCfg);
}

void tst_SavedSettings::failedSaveIsReportedOnce() {
    const QByteArray ini("[Server]\nRestartIfHung=false\n");
    test::ReadOnlyFolder folder(
        {{QStringLiteral("Mods.txt"), "\"cstrike\"\r\n"}, {QStringLiteral("tarnwick.ini"), ini}});
    if (!folder.problem().isEmpty())
        QSKIP(qPrintable(folder.problem()));
    test::RecordingPrompts prompts;
    auto form = test::makeForm(folder.path(), prompts);
    // The box and the two typed digits each start a save that fails, a run of several failures.
    test::control<QCheckBox>(*form, "chkRestartIfHung").setChecked(true);
    QLineEdit& port = test::control<QLineEdit>(*form, "txtPort");
    port.setFocus();
    QTest::keyClicks(&port, QStringLiteral("12"));
    // one report for the run of failed saves, naming the file; the edits stand in the form
    // (the port is also a server.cfg line, which cannot be written without a Half-Life folder)
    const QStringList reports = prompts.texts().filter(QStringLiteral("tarnwick.ini"));
    // On failure every prompt text is printed, joined by "|", so the extra or missing reports can
    // be seen.
    QVERIFY2(reports.size() == 1, qPrintable(prompts.texts().join(u'|')));
    QVERIFY(test::control<QCheckBox>(*form, "chkRestartIfHung").isChecked());
    // After all the failed saves the ini keeps its original bytes.
    QCOMPARE(test::readFile(folder.path() + QStringLiteral("/tarnwick.ini")), ini);
}

QTEST_MAIN(tst_SavedSettings)
#include "tst_SavedSettings.moc"
