#include "gui/schedule/Scheduler.h"

#include "core/schedule/ScheduleRules.h"
#include "core/supervision/Supervision.h"
#include "core/text/CheckBoxValue.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace tw {

Scheduler::Scheduler(SchedulerWidgets widgets, Supervision& supervision, QObject* parent)
    : QObject(parent)
    , m_ui(widgets)
    , m_supervision(supervision) {
    connect(m_ui.chkAllWeek, &QCheckBox::stateChanged, this, &Scheduler::chkAllWeek_Click);
    connect(m_ui.cmdTimeReset, &QAbstractButton::clicked, this, &Scheduler::cmdTimeReset_Click);
    connect(&m_supervision, &Supervision::scheduleEvaluated, this, &Scheduler::showDecision);
}

void Scheduler::Timer2_Timer() {
    m_supervision.scheduleTick();
}

void Scheduler::showDecision(const schedule::ScheduleDecision& decision, bool open) {
    m_dayMatch = decision.DayMatch;
    m_timeMatch = decision.TimeMatch;
    m_todayName = decision.TodayName;
    m_ui.lblUptime->setText(open ? m_supervision.supervisor().uptimeText() : QString());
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

} // namespace tw
