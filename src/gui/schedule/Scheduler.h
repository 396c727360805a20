#pragma once

#include <QObject>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QAbstractButton;

namespace tw {

class Supervision;

namespace schedule {
struct ScheduleDecision;
}

// The "Scheduler" tab's controls.
struct SchedulerWidgets {
    std::array<QCheckBox*, 7> days{}; // ChkSunday ... chkSaturday, Sunday first
    QCheckBox* chkAllWeek = nullptr;
    QCheckBox* chkTime = nullptr;
    QAbstractButton* cmdTimeReset = nullptr;
    QComboBox* cmbStartHour = nullptr;
    QComboBox* cmbStartMinute = nullptr;
    QComboBox* cmbStopHour = nullptr;
    QComboBox* cmbStopMinute = nullptr;
    QLabel* lblUptime = nullptr;
};

// The "Scheduler" tab: its rules between the boxes, and what the schedule tick found. The tick itself
// evaluates the schedule's settings in supervision, which the tab's boxes edit.
class Scheduler final : public QObject {
    Q_OBJECT
public:
    Scheduler(SchedulerWidgets widgets, Supervision& supervision, QObject* parent = nullptr);

    // One schedule tick (Timer2, the supervisor's, armed by the start command and disarmed by the
    // stop command): evaluate the schedule, hand the verdict to the supervisor, refresh the uptime.
    void Timer2_Timer();
    // What a tick found: the uptime is shown while the schedule is open.
    void showDecision(const schedule::ScheduleDecision& decision, bool open);
    // "All Week" ticked greys the seven day boxes; otherwise it clears them.
    void chkAllWeek_Click();
    // "Reset": no day, no time window, schedule not enabled.
    void cmdTimeReset_Click();

    // The last evaluation: today's box is set, now lies inside the window, today's name.
    bool DayMatch() const { return m_dayMatch; }
    bool TimeMatch() const { return m_timeMatch; }
    QString TodayName() const { return m_todayName; }

private:
    SchedulerWidgets m_ui;
    Supervision& m_supervision;
    bool m_dayMatch = false;
    bool m_timeMatch = false;
    QString m_todayName;
};

} // namespace tw
