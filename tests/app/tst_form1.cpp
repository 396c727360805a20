// The main window as designed: every control's default, tooltip and state, and its accessibility.
#include "TestSupport.h"
#include "core/text/CheckBoxValue.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

using namespace tw;
using namespace tw::test;

// Every slot gets a form built over an empty temporary folder, and Form_Load is never run, so the
// controls still hold their designed state. The folder itself is removed when init returns.
class Form1Test : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void designDefaults_data();
    void designDefaults();
    void windowShape();
    void everyControlIsNamedAndReachable();
    void comboBoxesAreNamedByTheirLabel();
    void clicksToggleAndNeverGreyABox();

private:
    // Passed to makeForm for each new form; init resets it because Qt Test reuses this object
    // across slots.
    RecordingPrompts m_prompts;
    std::unique_ptr<Form1> m_form;
};

void Form1Test::init() {
    m_prompts = {};
    QTemporaryDir empty;
    m_form = makeForm(empty.path(), m_prompts);
}

void Form1Test::cleanup() {
    m_form.reset();
}

namespace {
// Gives the text an operator sees. A line edit gives its text, a combo its current text, and any
// button, check boxes included, its label. Any other widget gives an empty string.
QString textOf(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return {};
}
} // namespace

// One row per control, named by its objectName. checkState is compared through checkBoxValue, not
// the Qt enum, and only when it is not -1.
void Form1Test::designDefaults_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("checkState"); // -1: not a check box
    QTest::addColumn<bool>("enabled");

    // Omitted arguments mean "not a check box" and "enabled", so most rows give only a name, a
    // text and a tooltip. The row name doubles as the name that is looked up, so a failure names
    // the control.
    const auto row = [](const char* name, const char* text, const char* tip, int state = -1,
                        bool enabled = true) {
        QTest::newRow(name) << name << text << tip << state << enabled;
    };
    row("txtPath", "", "Path of the Half-Life directory");
    row("cmbMod", "", "Select Mod to start server with");
    row("txtPort", "27015", "Port the server runs from. Use 27016 if you want to run client too.");
    row("cmbMap", "", "Selected starting map");
    row("txtPlayers", "10", "Maximum # of players up to 20");
    row("txtHeapSize", "", "Enter Heapsize in bytes or leave blank for default.");
    row("ChkAlwaysUp", "Always Up", "Restarts Server If Crash Occurs", 0);
    row("chkRestartIfHung", "Restart If Hung",
        "Restarts the server when it stops answering queries for 60 seconds", 0);
    row("cmdReset", "Reset", "Update above with saved data from mapcycle.txt");
    row("cmdClear", "Clear", "Clear contents of above, will not save");
    row("cmdSave", "Save", "Save mapcycle.txt");
    row("cmdMapRemove", "Remove", "Remove selected map from list");
    row("txtServer", "", "Enter the server name that will be posted on GameSPY!");
    row("txtRconPass", "", "RConsole password");
    row("txtServerPass", "", "Password to restrict client access");
    // Text5 is the only line edit expected to be disabled. Its tooltip repeats txtAutoBalance's.
    row("Text5", "", "Select how many players one team can have above the other", -1, false);
    row("txtHostagePenalty", "0",
        "X = max. number of hostages you can kill before the server boots you out... setting this to 0 will "
        "shut off this command");
    row("txtAutoBalance", "0", "Select how many players one team can have above the other");
    row("txtMaxSpeed", "500", "Sets the maximum player speed for all clients");
    row("txtLimitTeams", "1", "Limit the difference in the size of teams");
    row("txtGhost", ".01", "How often chase cam updates in seconds");
    row("txtFreezeTime", "8", "Time before round starts");
    row("txtC4Timer", "45", "Time before C4 explodes in seconds");
    row("txtRoundTime", "5", "Length of each round in Minutes from 3 to 15.");
    row("txtChallengeTime", "20", "Time allowed for clients to connect to game");
    row("txtTimeLimit", "20", "Time Limit of the Map in Minutes");
    row("txtFragLimit", "100", "Maximum number of frags before ending match");
    row("txtDecals", "250", "Maximum number of decals displayed");
    row("txtDecalFrequency", "30", "How often players can display their logo");
    row("txtMOTDdt", "15", "Lenght of time MOTD will be displayed (seconds)");
    row("txtTimeOut", "65", "Inactivity limit in seconds");
    row("txtMinRate", "3000", "Minimum data rate in Bytes/sec");
    row("txtMaxRate", "8500", "Maximum data rate in Bytes/sec");
    row("cmbChaseCam", "", "Chose chase cam mode");
    // Check5 and Check3 are expected disabled, with the same state value of 2, and carry the TK
    // Punish tooltip.
    row("Check5", "Reserved", "Punish Team Killers?", 2, false);
    row("Check3", "Reserved", "Punish Team Killers?", 2, false);
    row("chkLogMessages", "LogMessages", "Log Players Messages?", 0);
    row("chkChaseCam", "Force Chasecam", "Force ChaseCam to teammate only?", 0);
    row("chkTKPunish", "TK Punish", "Punish Team Killers?", 0);
    row("chkLan", "Lan Game", "Check for Lan-only Game", 0);
    row("chkAutoAim", "AutoAim", "Check to enable autoaim", 0);
    row("chkPausable", "Pausable", "Check if you want the server pausable by clients", 0);
    row("chkAutokick", "Autokick", "Check to automatically kick AFKers and TKers", 1);
    row("chkFF", "Friendly Fire", "Check to enable friendly fire", 0);
    row("chkGrenade", "Friendly Grenade ", "Check to enable friendly fire damage with grenades", 0);
    row("chkFoot", "Footsteps", "Check to hear footsteps", 1);
    row("chkFlashlight", "Flashlight", "Check to enable flashlight", 1);
    row("chkAllowDownload", "Allow Download", "Check to allow clients to download data", 1);
    row("chkAllowUpload", "AllowUpload", "Check to allow clients to upload data", 1);
    row("chkLogFile", "LogFile", "Check to enable log file", 0);
    row("chkFallDamage", "Fall Damage", "Check for realistic fall damage", 1);
    row("txtServerDoc", "", "Path of the Half-Life directory");
    row("chkServerDoc", "Server Doc", "Check to use ServerDoc", 0);
    row("cmdAbout", "About:", "");
    row("txtMotdAdd", "", "Enter MOTD messages here");
    row("Command1", "Add ->", "Add item in text box to MOTD");
    row("cmdMotdRemove", "Remove", "Remove selected entry");
    row("cmdMotdClear", "Clear", "Clear the box above");
    row("cmdMotdSave", "Save", "Save data to MOTD.txt");
    row("cmdMotdReset", "Reset", "Reset form with saved data in MOTD.txt");
    row("chkTime", "Enable", "", 0);
    row("cmdTimeReset", "Reset", "");
    row("chkAllWeek", "All Week", "", 0);
    row("ChkSunday", "Sunday", "", 0);
    row("ChkMonday", "Monday", "", 0);
    row("ChkTuesday", "Tuesday", "", 0);
    row("chkWednesday", "Wednesday", "", 0);
    row("ChkThursday", "Thursday", "", 0);
    row("chkFriday", "Friday", "", 0);
    row("chkSaturday", "Saturday", "", 0);
    // Time combos start on hour "0" and minute "00"; their tooltips give the ranges 0-23 and 0-59.
    row("cmbStartHour", "0", "Start Hour 0-23");
    row("cmbStopHour", "0", "Stop Hour 0-23");
    row("cmbStartMinute", "00", "Start Minute 0-59");
    row("cmbStopMinute", "00", "Stop Minute 0-59");
    row("chkFilterban", "Filter Ban", "Enable IP filter ban", 0, false);
    row("chkLimit", "Limit Teams", "Limit balance of teams", 0);
    row("Command2", "Command2", "");
    row("Command3", "Command3", "");
}

// findChild searches all descendants by name. A missing control fails with its name; otherwise the
// text, tooltip and enabled state are compared.
void Form1Test::designDefaults() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(int, checkState);
    QFETCH(bool, enabled);

    auto* widget = m_form->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(textOf(widget), text);
    QCOMPARE(widget->toolTip(), toolTip);
    QCOMPARE(widget->isEnabled(), enabled);
    // Only rows with a state value require the widget to be a QCheckBox.
    if (checkState >= 0) {
        auto* box = qobject_cast<QCheckBox*>(widget);
        QVERIFY(box);
        QCOMPARE(checkBoxValue(box->checkState()), checkState);
    }
}

// Checks the fixed shape of the window: its title, the missing maximize hint and the titles of the
// four tabs in order. It also checks the scheduler texts, the input length limits, the menus and
// the status bar.
void Form1Test::windowShape() {
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tarnwick: Idle"));
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    const QTabWidget& pages = control<QTabWidget>(*m_form, "SSTab1");
    QStringList tabs;
    for (int i = 0; i < pages.count(); ++i)
        tabs << pages.tabText(i);
    QCOMPARE(tabs, (QStringList{QStringLiteral("Command Line"), QStringLiteral("Server.cfg"),
                                QStringLiteral("MOTD/ServerDoc"), QStringLiteral("Scheduler")}));
    QCOMPARE(control<QGroupBox>(*m_form, "FraScheduele").title(), QStringLiteral("Schedueler"));
    QCOMPARE(
        control<QLabel>(*m_form, "Label11").text(),
        QStringLiteral(
            "Scheduler: If you check a day, it will run every hour for that given day. If you select time "
            "also, The program will run between those hours on the selected days. Set time to 0:00 and "
            "0:00 to disable time function. Time is based on Military (24hour) clock."));
    // txtPlayers accepts at most 2 characters and txtHeapSize at most 6.
    QCOMPARE(control<QLineEdit>(*m_form, "txtPlayers").maxLength(), 2);
    QCOMPARE(control<QLineEdit>(*m_form, "txtHeapSize").maxLength(), 6);

    // the tray menu is not on the menu bar
    QStringList bar;
    // Only File and Server sit on the menu bar. mnuPopupMenu is checked on its own, with each
    // separator written as "-".
    for (QAction* action : control<QMenuBar>(*m_form, "menubar").actions())
        bar << action->text();
    QCOMPARE(bar, (QStringList{QStringLiteral("File"), QStringLiteral("Server")}));
    QStringList tray;
    for (QAction* action : control<QMenu>(*m_form, "mnuPopupMenu").actions())
        tray << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(tray, (QStringList{QStringLiteral("Start Server"), QStringLiteral("Stop Server"),
                                QStringLiteral("-"), QStringLiteral("&Quit")}));

    QStringList panels;
    // Every QLabel below StatusBar1 is a panel whose tooltip equals its text. There must be three,
    // with the version label first.
    for (QLabel* panel : control<QStatusBar>(*m_form, "StatusBar1").findChildren<QLabel*>()) {
        QCOMPARE(panel->toolTip(), panel->text());
        panels << panel->text();
    }
    QCOMPARE(panels.size(), 3);
    QCOMPARE(panels.first(), QStringLiteral("BETA 3.2"));

    // These four controls exist but are hidden.
    for (const char* hidden : {"Command2", "Command3", "chkFilterban", "chkLimit"})
        QVERIFY2(m_form->findChild<QWidget*>(QString::fromLatin1(hidden))->isHidden(), hidden);
}

// Every control an operator works with has a name for screen readers and takes keyboard focus.
void Form1Test::everyControlIsNamedAndReachable() {
    m_form->show();
    // The form is shown and exposed before the walk queries accessibility and focus.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    int checked = 0;
    for (QWidget* widget : m_form->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                             qobject_cast<QAbstractButton*>(widget) || qobject_cast<QListWidget*>(widget);
        // Only line edits, combos, buttons and lists count. Hidden ones are skipped, and so are a
        // combo box's own children, such as its inner edit.
        if (!control || widget->isHidden() || qobject_cast<QComboBox*>(widget->parentWidget()))
            continue;
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QStringLiteral("qt_")))
            continue; // Qt's own parts of a composite widget, e.g. the tab bar's scroll buttons
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(accessible, qPrintable(widget->objectName()));
        // The name is trimmed first, so a name made only of spaces fails.
        QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(widget->objectName()));
        // The focus policy must include the Tab bit, so the control can be reached by keyboard.
        QVERIFY2(widget->focusPolicy() & Qt::TabFocus, qPrintable(widget->objectName()));
        ++checked;
    }
    // Guards against a filter that skips everything and so passes without checking anything.
    QVERIFY(checked > 70); // the walk really reached the form's controls
}

// Combo boxes keep Qt's own accessible interface: the label names the box, the shown text is its
// value, its items are a list below it and it opens and closes by an action.
void Form1Test::comboBoxesAreNamedByTheirLabel() {
    QComboBox* map = &control<QComboBox>(*m_form, "cmbMap");
    // Two items and an edit text are set. The accessible value must be the edit text, not an item
    // picked by index.
    map->addItems({QStringLiteral("de_aztec"), QStringLiteral("de_dust2")});
    map->setEditText(QStringLiteral("de_dust2"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(map);
    QCOMPARE(accessible->role(), QAccessible::ComboBox);
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("de_dust2"));
    QStringList labels;
    // The label relation must give exactly one label, "Map:".
    for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    QCOMPARE(labels, QStringList{QStringLiteral("Map:")});

    // Looks for the child whose role is List. If more than one matches, the last one is kept.
    QAccessibleInterface* items = nullptr;
    for (int i = 0; i < accessible->childCount(); ++i)
        if (accessible->child(i)->role() == QAccessible::List)
            items = accessible->child(i);
    QVERIFY(items);
    QCOMPARE(items->childCount(), 2);
    QCOMPARE(items->child(0)->text(QAccessible::Name), QStringLiteral("de_aztec"));
    // The combo must expose an action interface whose actions include showing its menu.
    QVERIFY(accessible->actionInterface());
    QVERIFY(
        accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
}

// Grey is the launcher's to set; the operator's click toggles between checked and unchecked.
void Form1Test::clicksToggleAndNeverGreyABox() {
    m_form->show();
    QCheckBox* box = &control<QCheckBox>(*m_form, "chkFF");
    // Index 1 is the Server.cfg page, which holds chkFF. It is made current so the box is on
    // screen when clicked.
    control<QTabWidget>(*m_form, "SSTab1").setCurrentIndex(1);
    // The box starts grey so the test can show a click never returns to it.
    box->setCheckState(Qt::PartiallyChecked);
    QList<Qt::CheckState> seen;
    for (int i = 0; i < 3; ++i) {
        // Each click lands near the left edge, halfway down the box. Three clicks must give
        // Checked, Unchecked, Checked.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        seen << box->checkState();
    }
    QCOMPARE(seen, (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Checked}));
    // Space toggles the same way, so after the third click it gives Unchecked.
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(box->checkState(), Qt::Unchecked);
}

QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
