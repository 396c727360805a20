// The "Scheduler" tab's rules on the real main window: "All Week", "Reset" and "Enable".
#include "TestSupport.h"
#include "core/settings/SettingsFile.h"
#include "gui/process/ServerControl.h"
#include "gui/schedule/Scheduler.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>

using namespace tw;
using namespace tw::test;

namespace {

// The seven day boxes, Sunday first, in the same order as the saved days that rulesAreSavedAsShown
// compares. The object names mix case and must be written exactly as they are.
std::array<QCheckBox*, 7> dayBoxes(Form1& form) {
    return {&control<QCheckBox>(form, "ChkSunday"),   &control<QCheckBox>(form, "ChkMonday"),
            &control<QCheckBox>(form, "ChkTuesday"),  &control<QCheckBox>(form, "chkWednesday"),
            &control<QCheckBox>(form, "ChkThursday"), &control<QCheckBox>(form, "chkFriday"),
            &control<QCheckBox>(form, "chkSaturday")};
}

// Start hour, start minute, stop hour, stop minute: the order of the saved fields compared in
// rulesAreSavedAsShown.
std::array<QComboBox*, 4> timeBoxes(Form1& form) {
    return {&control<QComboBox>(form, "cmbStartHour"), &control<QComboBox>(form, "cmbStartMinute"),
            &control<QComboBox>(form, "cmbStopHour"), &control<QComboBox>(form, "cmbStopMinute")};
}

} // namespace

class tst_ScheduleSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Destroys the form after each test function; init builds a new one before the next.
    void cleanup() { m_form.reset(); }

    void allWeekGreysAndClearsEveryDay();
    void resetRestoresTheFirstListItems();
    void enableAloneNeitherArmsNorDisarms();
    void rulesAreSavedAsShown_data();
    void rulesAreSavedAsShown();

private:
    DemoCopy m_demo;
    RecordingPrompts m_prompts;
    std::unique_ptr<Form1> m_form;
};

void tst_ScheduleSettings::init() {
    QVERIFY(m_demo.isValid());
    m_prompts = {};
    Environment env;
    // An hour-long tick keeps the scheduler timer from firing on its own, so the tests call
    // Timer2_Timer by hand when they want an evaluation.
    env.timings.tick = std::chrono::milliseconds(3'600'000); // no tick of its own during a test
    m_form = makeForm(m_demo.root(), m_prompts, env);
    m_form->Form_Load();
    // Loading must raise no message; any that appeared are shown in the failure text.
    QVERIFY2(m_prompts.messages.empty(), qPrintable(m_prompts.texts().join(u'\n')));
}

void tst_ScheduleSettings::allWeekGreysAndClearsEveryDay() {
    // Days ticked one by one before "All Week", to show that clearing "All Week" clears them as
    // well.
    control<QCheckBox>(*m_form, "ChkMonday").click();
    control<QCheckBox>(*m_form, "chkFriday").click();
    QCOMPARE(control<QCheckBox>(*m_form, "ChkMonday").checkState(), Qt::Checked);

    control<QCheckBox>(*m_form, "chkAllWeek").click();
    QCOMPARE(control<QCheckBox>(*m_form, "chkAllWeek").checkState(), Qt::Checked);
    // Ticking "All Week" greys every day, which is the same state the day rules treat as a match.
    for (QCheckBox* day : dayBoxes(*m_form))
        QCOMPARE(day->checkState(), Qt::PartiallyChecked);

    control<QCheckBox>(*m_form, "chkAllWeek").click();
    QCOMPARE(control<QCheckBox>(*m_form, "chkAllWeek").checkState(), Qt::Unchecked);
    for (QCheckBox* day : dayBoxes(*m_form))
        QCOMPARE(day->checkState(), Qt::Unchecked); // the days ticked one by one are cleared too
}

void tst_ScheduleSettings::resetRestoresTheFirstListItems() {
    control<QCheckBox>(*m_form, "chkAllWeek").click();
    control<QCheckBox>(*m_form, "ChkTuesday").click();
    for (QComboBox* time : timeBoxes(*m_form)) {
        time->lineEdit()->clear();
        // Types through the line edit as a user would, leaving text that holds a number followed
        // by a letter.
        QTest::keyClicks(time->lineEdit(), QStringLiteral("8a"));
    }
    control<QCheckBox>(*m_form, "chkTime").setCheckState(Qt::Checked);

    control<QPushButton>(*m_form, "cmdTimeReset").click();

    QCOMPARE(control<QCheckBox>(*m_form, "chkAllWeek").checkState(), Qt::Unchecked);
    for (QCheckBox* day : dayBoxes(*m_form))
        QCOMPARE(day->checkState(), Qt::Unchecked);
    // Reset sets each time box back to its first list item, leading space included, whatever was
    // typed.
    QCOMPARE(control<QComboBox>(*m_form, "cmbStartHour").currentText(), QStringLiteral(" 0"));
    QCOMPARE(control<QComboBox>(*m_form, "cmbStartMinute").currentText(), QStringLiteral("00"));
    QCOMPARE(control<QComboBox>(*m_form, "cmbStopHour").currentText(), QStringLiteral(" 0"));
    QCOMPARE(control<QComboBox>(*m_form, "cmbStopMinute").currentText(), QStringLiteral("00"));
    QCOMPARE(control<QCheckBox>(*m_form, "chkTime").checkState(), Qt::Unchecked);
}

// Ticking Enable does not arm the schedule; only Start does. Once it is armed, unticking Enable
// and pressing Reset leave it armed.
void tst_ScheduleSettings::enableAloneNeitherArmsNorDisarms() {
    Supervisor& supervisor = partsOf(*m_form).supervisor;
    control<QComboBox>(*m_form, "cmbMap").setEditText(QStringLiteral("de_dust2"));

    control<QCheckBox>(*m_form, "chkTime").setCheckState(Qt::Checked);
    // The Enable box alone has not armed anything.
    QVERIFY(!supervisor.schedules());

    control<QAction>(*m_form, "mnuStart").trigger();
    QVERIFY(supervisor.schedules());
    // Start arms the schedule, yet no day is ticked, so the watchdog stays off.
    QVERIFY(!supervisor.keepsUp());

    control<QCheckBox>(*m_form, "chkTime").setCheckState(Qt::Unchecked);
    control<QPushButton>(*m_form, "cmdTimeReset").click();
    QVERIFY(supervisor.schedules()); // the next evaluation sees no day and starts nothing
    partsOf(*m_form).scheduler.Timer2_Timer();
    // An evaluation with no day ticked starts nothing and keeps the schedule armed.
    QVERIFY(!supervisor.keepsUp());
    QVERIFY(supervisor.schedules());
}

void tst_ScheduleSettings::rulesAreSavedAsShown_data() {
    QTest::addColumn<QStringList>("clicks"); // the buttons and boxes clicked in turn, by object name
    QTest::newRow("All Week ticked") << QStringList{QStringLiteral("ChkMonday"),
                                                    QStringLiteral("chkAllWeek")};
    QTest::newRow("All Week ticked, then cleared") << QStringList{
        QStringLiteral("chkFriday"), QStringLiteral("chkAllWeek"), QStringLiteral("chkAllWeek")};
    QTest::newRow("Reset") << QStringList{QStringLiteral("chkAllWeek"), QStringLiteral("ChkTuesday"),
                                          QStringLiteral("chkTime"), QStringLiteral("cmdTimeReset")};
}

// What a rule of the tab changed is in tarnwick.ini as the boxes show it, not only in the boxes.
void tst_ScheduleSettings::rulesAreSavedAsShown() {
    QFETCH(QStringList, clicks);
    // Clicked through QAbstractButton so that check boxes and the Reset push button are handled
    // alike; object names are ASCII, so toLatin1 keeps them intact.
    for (const QString& name : clicks)
        control<QAbstractButton>(*m_form, name.toLatin1().constData()).click();

    // Reads the settings back from the file in the demo folder, so the check compares the file
    // with the screen, not only the boxes' own state.
    const ScheduleSettings saved = readServerSettings(m_demo.root()).settings.schedule;
    const std::array<QCheckBox*, 7> days = dayBoxes(*m_form);
    // Days are stored as check states, so a greyed day must be saved as PartiallyChecked.
    for (std::size_t day = 0; day < days.size(); ++day)
        QCOMPARE(saved.days[day], days[day]->checkState());
    QCOMPARE(saved.allWeek, control<QCheckBox>(*m_form, "chkAllWeek").checkState());
    const std::array<QComboBox*, 4> times = timeBoxes(*m_form);
    // The lists are wrapped in parentheses because their commas would otherwise split the QCOMPARE
    // macro arguments.
    QCOMPARE((QStringList{saved.startHour, saved.startMinute, saved.stopHour, saved.stopMinute}),
             (QStringList{times[0]->currentText(), times[1]->currentText(), times[2]->currentText(),
                          times[3]->currentText()}));
    QCOMPARE(saved.enabled, control<QCheckBox>(*m_form, "chkTime").checkState());
    // None of the clicks may have raised a message.
    QVERIFY2(m_prompts.messages.empty(), qPrintable(m_prompts.texts().join(u'\n')));
}

QTEST_MAIN(tst_ScheduleSettings)
#include "tst_ScheduleSettings.moc"
