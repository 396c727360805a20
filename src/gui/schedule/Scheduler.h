#pragma once

#include "gui/common/SettingsEdit.h"

#include <QObject>
#include <QString>

class QLabel;
class QAbstractButton;

namespace tw {

class Settings;
class Supervision;

namespace schedule {
struct ScheduleDecision;
}

// The "Scheduler" tab's own controls. The boxes that show the schedule (the days, "All Week", the
// times and "Enable") are the settings' view's: the tab's rules read the settings and change them.
struct SchedulerWidgets {
    QAbstractButton* cmdTimeReset = nullptr;
    QLabel* lblUptime = nullptr;
};

// The "Scheduler" tab: its rules between the schedule's settings, and what the schedule tick found.
// The tick itself evaluates the schedule's settings in supervision.
class Scheduler final : public QObject {
    Q_OBJECT
public:
    Scheduler(SchedulerWidgets widgets, const Settings& settings, SettingsEdit edit, Supervision& supervision,
              QObject* parent = nullptr);

    // One schedule tick (Timer2, the supervisor's, armed by the start command and disarmed by the
    // stop command): evaluate the schedule, hand the verdict to the supervisor, refresh the uptime.
    void Timer2_Timer();
    // What a tick found: the uptime is shown while the schedule is open.
    void showDecision(const schedule::ScheduleDecision& decision, bool open);
    // On each change of "All Week": ticked greys the seven days; otherwise it clears them.
    void chkAllWeek_Click();
    // "Reset": no day, no time window (the lists' first hour and minute), schedule not enabled.
    void cmdTimeReset_Click();

    // The last evaluation: today's box is set, now lies inside the window, today's name.
    bool DayMatch() const { return m_dayMatch; }
    bool TimeMatch() const { return m_timeMatch; }
    QString TodayName() const { return m_todayName; }

private:
    SchedulerWidgets m_ui;
    const Settings& m_settings;
    SettingsEdit m_edit;
    Supervision& m_supervision;
    Qt::CheckState m_allWeek; // "All Week" as the rule last saw it
    bool m_dayMatch = false;
    bool m_timeMatch = false;
    QString m_todayName;
};

} // namespace tw
