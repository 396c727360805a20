/*
 * Applies the Scheduler tab on each tick of its own timer. The tick records whether an hlds window
 * exists and gathers the day boxes, the time combos and the clock into ScheduleInputs.
 * schedule::CheckSchedule then decides, and the tick stores the day and time flags on the form's
 * state. Finally it switches on the server's Timer3 or stops the server. The constructor sets the
 * timer's interval but leaves it stopped.
 */
#include "schedule/Scheduler.h"

#include "app/Form1.h"
#include "process/ServerControl.h"
#include "process/TimerSwitch.h"
#include "process/WindowLookup.h"
#include "app/CheckBoxValue.h"
#include "schedule/ScheduleRules.h"
#include "ui_Form1.h"

#include <QTimer>
#include <algorithm>
#include <array>

namespace tw {

namespace {

// The seven day boxes, Sunday first.
std::array<QCheckBox*, 7> dayBoxes(Ui::Form1& ui) {
    // Index 0 is Sunday and index 6 is Saturday; readInputs fills inputs.days in this order.
    return {ui.ChkSunday,   ui.ChkMonday, ui.ChkTuesday, ui.chkWednesday,
            ui.ChkThursday, ui.chkFriday, ui.chkSaturday};
}

} // namespace

Scheduler::Scheduler(Form1& form)
    : QObject(&form)
    , m_form(form)
    , m_timer2(new QTimer(this)) {
    m_timer2->setInterval(form.environment().timerIntervalMs);
    connect(m_timer2, &QTimer::timeout, this, &Scheduler::Timer2_Timer);

    Ui::Form1& ui = form.ui();
    connect(ui.chkAllWeek, &QCheckBox::stateChanged, this, &Scheduler::chkAllWeek_Click);
    connect(ui.cmdTimeReset, &QPushButton::clicked, this, &Scheduler::cmdTimeReset_Click);
    connect(ui.chkTime, &QCheckBox::stateChanged, this, &Scheduler::chkTime_Click);
}

QTimer& Scheduler::Timer2() {
    return *m_timer2;
}

void Scheduler::Timer2_Timer() {
    LauncherState& state = m_form.state();
    // Stored before CheckSchedule because readInputs passes ServerWindowSeen on to the rules.
    state.ServerWindowSeen = FindWindowByTitle(QStringLiteral("hlds"));
    CheckSchedule();
    // The uptime shows only while both day and time match; otherwise the label is cleared.
    const bool open = state.DayMatch == 1 && state.TimeMatch == 1;
    m_form.ui().lblUptime->setText(open ? m_form.server().uptimeText() : QString());
}

void Scheduler::CheckSchedule() {
    const schedule::ScheduleDecision decision = schedule::CheckSchedule(readInputs());
    LauncherState& state = m_form.state();
    // The flags are kept as 0 or 1, the values Timer2_Timer tests.
    state.DayMatch = decision.DayMatch ? 1 : 0;
    state.TimeMatch = decision.TimeMatch ? 1 : 0;
    state.TodayName = decision.TodayName;

    switch (decision.action) {
    case schedule::ScheduleAction::StartWatchdog:
        switchOn(m_form.server().Timer3());
        break;
    case schedule::ScheduleAction::StopServer:
        m_form.server().mnuStop_Click();
        switchOn(*m_timer2); // keep evaluating, so the server returns when the schedule opens
        break;
    case schedule::ScheduleAction::Nothing:
        break;
    }
}

schedule::ScheduleInputs Scheduler::readInputs() const {
    Ui::Form1& ui = m_form.ui();
    schedule::ScheduleInputs inputs;
    const std::array<QCheckBox*, 7> days = dayBoxes(ui);
    // Each box becomes 0, 1 or 2 through checkBoxValue, so a grey box reaches the rules as 2, not
    // as Qt's 1.
    std::transform(days.begin(), days.end(), inputs.days.begin(),
                   [](const QCheckBox* box) { return checkBoxValue(box->checkState()); });
    // The times go over as the combos' current texts, unparsed here.
    inputs.times = {ui.cmbStartHour->currentText(), ui.cmbStartMinute->currentText(),
                    ui.cmbStopHour->currentText(), ui.cmbStopMinute->currentText()};
    inputs.now = m_form.now();
    inputs.ServerWindowSeen = m_form.state().ServerWindowSeen;
    inputs.ServerWindow = m_form.state().ServerWindow;
    return inputs;
}

void Scheduler::chkAllWeek_Click() {
    Ui::Form1& ui = m_form.ui();
    // Only a fully checked All Week counts as ticked; a grey All Week counts 2, so it clears the
    // days.
    const bool ticked = checkBoxValue(ui.chkAllWeek->checkState()) == 1;
    const std::array<QCheckBox*, 7> days = dayBoxes(ui);
    // fromMonday runs from 1 to 7, covering indexes 1 to 6 and then 7 % 7 = 0, Sunday's box.
    for (std::size_t fromMonday = 1; fromMonday <= days.size(); ++fromMonday) // Monday first, Sunday last
        days[fromMonday % days.size()]->setCheckState(ticked ? Qt::PartiallyChecked : Qt::Unchecked);
}

void Scheduler::cmdTimeReset_Click() {
    Ui::Form1& ui = m_form.ui();
    for (QCheckBox* box : dayBoxes(ui))
        box->setCheckState(Qt::Unchecked);
    ui.chkAllWeek->setCheckState(Qt::Unchecked); // when it was ticked, its rule clears the days again
    // Each time combo shows its first item again, whatever text was typed.
    for (QComboBox* time : {ui.cmbStartHour, ui.cmbStartMinute, ui.cmbStopHour, ui.cmbStopMinute})
        time->setEditText(time->itemText(0));
    ui.chkTime->setCheckState(Qt::Unchecked);
}

void Scheduler::chkTime_Click() {}

} // namespace tw
