#include "gui/schedule/Scheduler.h"

#include "core/process/Supervisor.h"
#include "core/schedule/ScheduleRules.h"
#include "core/text/CheckBoxValue.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <algorithm>

namespace tw {

Scheduler::Scheduler(SchedulerWidgets widgets, Supervisor& supervisor, std::function<QDateTime()> now,
                     QObject* parent)
    : QObject(parent)
    , m_ui(widgets)
    , m_supervisor(supervisor)
    , m_now(std::move(now)) {
    connect(m_ui.chkAllWeek, &QCheckBox::stateChanged, this, &Scheduler::chkAllWeek_Click);
    connect(m_ui.chkTime, &QCheckBox::stateChanged, this, &Scheduler::chkTime_Click);
    connect(m_ui.cmdTimeReset, &QAbstractButton::clicked, this, &Scheduler::cmdTimeReset_Click);
}

QTimer& Scheduler::Timer2() {
    return m_supervisor.scheduleTimer();
}

void Scheduler::Timer2_Timer() {
    const schedule::ScheduleDecision decision = schedule::CheckSchedule(readInputs());
    m_dayMatch = decision.DayMatch;
    m_timeMatch = decision.TimeMatch;
    m_todayName = decision.TodayName;
    const bool open = m_dayMatch && m_timeMatch;
    m_supervisor.applySchedule(open);
    m_ui.lblUptime->setText(open ? m_supervisor.uptimeText() : QString());
}

schedule::ScheduleInputs Scheduler::readInputs() const {
    schedule::ScheduleInputs inputs;
    std::transform(m_ui.days.begin(), m_ui.days.end(), inputs.days.begin(),
                   [](const QCheckBox* box) { return checkBoxValue(box->checkState()); });
    inputs.times = {m_ui.cmbStartHour->currentText(), m_ui.cmbStartMinute->currentText(),
                    m_ui.cmbStopHour->currentText(), m_ui.cmbStopMinute->currentText()};
    inputs.now = m_now();
    return inputs;
}

void Scheduler::chkAllWeek_Click() {
    const bool ticked = checkBoxValue(m_ui.chkAllWeek->checkState()) == 1;
    const std::size_t count = m_ui.days.size();
    for (std::size_t fromMonday = 1; fromMonday <= count; ++fromMonday) // Monday first, Sunday last
        m_ui.days[fromMonday % count]->setCheckState(ticked ? Qt::PartiallyChecked : Qt::Unchecked);
}

void Scheduler::cmdTimeReset_Click() {
    for (QCheckBox* box : m_ui.days)
        box->setCheckState(Qt::Unchecked);
    m_ui.chkAllWeek->setCheckState(Qt::Unchecked); // when it was ticked, its rule clears the days again
    for (QComboBox* time : {m_ui.cmbStartHour, m_ui.cmbStartMinute, m_ui.cmbStopHour, m_ui.cmbStopMinute})
        time->setEditText(time->itemText(0));
    m_ui.chkTime->setCheckState(Qt::Unchecked);
}

void Scheduler::chkTime_Click() {}

} // namespace tw
