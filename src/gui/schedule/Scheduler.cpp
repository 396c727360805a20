/*
 * Applies the Scheduler tab's rules to the schedule settings through the SettingsEdit callback,
 * and keeps what Supervision's last schedule evaluation found. It watches settings changes only
 * for a change of allWeek, which reapplies the All Week rule to the seven days. The Reset button
 * rewrites the whole schedule. Ticks are forwarded to Supervision, whose scheduleEvaluated signal
 * brings the decision back to showDecision.
 */
#include "gui/schedule/Scheduler.h"

#include "core/schedule/ScheduleRules.h"
#include "core/servercfg/ComboLists.h"
#include "core/settings/Settings.h"
#include "core/supervision/Supervision.h"
#include "core/text/CheckBoxValue.h"

#include <QAbstractButton>
#include <QLabel>

namespace tw {

Scheduler::Scheduler(SchedulerWidgets widgets, const Settings& settings, SettingsEdit edit,
                     Supervision& supervision, QObject* parent)
    : QObject(parent)
    , m_ui(widgets)
    , m_settings(settings)
    , m_edit(std::move(edit))
    , m_supervision(supervision)
    , m_allWeek(settings.value().schedule.allWeek) {
    connect(&m_settings, &Settings::changed, this, [this](const ServerSettings& value) {
        // chkAllWeek_Click's own edit changes only the days, so its changed signal carries the
        // same allWeek and returns here instead of looping.
        if (value.schedule.allWeek == m_allWeek)
            return;
        m_allWeek = value.schedule.allWeek;
        chkAllWeek_Click();
    });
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
    // The uptime text is cleared whenever the schedule is not open.
    m_ui.lblUptime->setText(open ? m_supervision.supervisor().uptimeText() : QString());
}
void Scheduler::chkAllWeek_Click() {
    ServerSettings value = m_settings.value();
    // Only a value of 1 (checked) counts as ticked; unchecked (0) and grayed (2) both clear the
    // days.
    const bool ticked = checkBoxValue(value.schedule.allWeek) == 1;
    value.schedule.days.fill(ticked ? Qt::PartiallyChecked : Qt::Unchecked);
    m_edit(value);
}

void Scheduler::cmdTimeReset_Click() {
    ServerSettings value = m_settings.value();
    ScheduleSettings& schedule = value.schedule;
    schedule.days.fill(Qt::Unchecked);
    schedule.allWeek = Qt::Unchecked;
    // Start and stop both take the first entry of the hour list and of the minute list, which
    // leaves an empty window.
    schedule.startHour = schedule.stopHour = hourEntries().constFirst();
    schedule.startMinute = schedule.stopMinute = minuteEntries().constFirst();
    schedule.enabled = Qt::Unchecked;
    m_edit(value);
}

} // namespace tw
