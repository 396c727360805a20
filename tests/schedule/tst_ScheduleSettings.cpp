// The "Scheduler" tab's rules on the real main window: "All Week", "Reset" and "Enable".
#include "TestSupport.h"
#include "gui/process/ServerControl.h"
#include "gui/schedule/Scheduler.h"
#include "ui_Form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <array>

using namespace tw;
using namespace tw::test;

namespace {

std::array<QCheckBox*, 7> dayBoxes(Ui::Form1& ui) {
    return {ui.ChkSunday,   ui.ChkMonday, ui.ChkTuesday, ui.chkWednesday,
            ui.ChkThursday, ui.chkFriday, ui.chkSaturday};
}

std::array<QComboBox*, 4> timeBoxes(Ui::Form1& ui) {
    return {ui.cmbStartHour, ui.cmbStartMinute, ui.cmbStopHour, ui.cmbStopMinute};
}

} // namespace

class tst_ScheduleSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_form.reset(); }

    void allWeekGreysAndClearsEveryDay();
    void resetRestoresTheFirstListItems();
    void enableAloneNeitherArmsNorDisarms();

private:
    Ui::Form1& ui() { return m_form->ui(); }

    DemoCopy m_demo;
    RecordingPrompts m_prompts;
    std::unique_ptr<Form1> m_form;
};

void tst_ScheduleSettings::init() {
    QVERIFY(m_demo.isValid());
    m_prompts = {};
    Environment env;
    env.timings.tick = std::chrono::milliseconds(3'600'000); // no tick of its own during a test
    m_form = makeForm(m_demo.root(), m_prompts, env);
    m_form->Form_Load();
    QVERIFY2(m_prompts.messages.empty(), qPrintable(m_prompts.texts().join('\n')));
}

void tst_ScheduleSettings::allWeekGreysAndClearsEveryDay() {
    ui().ChkMonday->click();
    ui().chkFriday->click();
    QCOMPARE(ui().ChkMonday->checkState(), Qt::Checked);

    ui().chkAllWeek->click();
    QCOMPARE(ui().chkAllWeek->checkState(), Qt::Checked);
    for (QCheckBox* day : dayBoxes(ui()))
        QCOMPARE(day->checkState(), Qt::PartiallyChecked);

    ui().chkAllWeek->click();
    QCOMPARE(ui().chkAllWeek->checkState(), Qt::Unchecked);
    for (QCheckBox* day : dayBoxes(ui()))
        QCOMPARE(day->checkState(), Qt::Unchecked); // the days ticked one by one are cleared too
}

void tst_ScheduleSettings::resetRestoresTheFirstListItems() {
    ui().chkAllWeek->click();
    ui().ChkTuesday->click();
    for (QComboBox* time : timeBoxes(ui())) {
        time->lineEdit()->clear();
        QTest::keyClicks(time->lineEdit(), QStringLiteral("8a"));
    }
    ui().chkTime->setCheckState(Qt::Checked);

    ui().cmdTimeReset->click();

    QCOMPARE(ui().chkAllWeek->checkState(), Qt::Unchecked);
    for (QCheckBox* day : dayBoxes(ui()))
        QCOMPARE(day->checkState(), Qt::Unchecked);
    QCOMPARE(ui().cmbStartHour->currentText(), QStringLiteral(" 0"));
    QCOMPARE(ui().cmbStartMinute->currentText(), QStringLiteral("00"));
    QCOMPARE(ui().cmbStopHour->currentText(), QStringLiteral(" 0"));
    QCOMPARE(ui().cmbStopMinute->currentText(), QStringLiteral("00"));
    QCOMPARE(ui().chkTime->checkState(), Qt::Unchecked);
}

void tst_ScheduleSettings::enableAloneNeitherArmsNorDisarms() {
    QTimer& timer2 = m_form->scheduler().Timer2();
    ui().cmbMap->setEditText(QStringLiteral("de_dust2"));

    ui().chkTime->setCheckState(Qt::Checked);
    QVERIFY(!timer2.isActive());

    ui().mnuStart->trigger();
    QVERIFY(timer2.isActive());
    QVERIFY(!m_form->server().Timer3().isActive());

    ui().chkTime->setCheckState(Qt::Unchecked);
    ui().cmdTimeReset->click();
    QVERIFY(timer2.isActive()); // the next evaluation sees no day and starts nothing
    m_form->scheduler().Timer2_Timer();
    QVERIFY(!m_form->server().Timer3().isActive());
    QVERIFY(timer2.isActive());
}

QTEST_MAIN(tst_ScheduleSettings)
#include "tst_ScheduleSettings.moc"
