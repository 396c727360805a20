#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QAbstractButton;
class QTimer;

namespace tw {

class Supervisor;

namespace schedule {
struct ScheduleInputs;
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

// Runs the server only on the chosen weekdays and inside the daily time window: the "Scheduler"
// tab's rules and the schedule tick. The rules are schedule/ScheduleRules; the supervisor acts on
// their verdict.
class Scheduler final : public QObject {
    Q_OBJECT
public:
    Scheduler(SchedulerWidgets widgets, Supervisor& supervisor, std::function<QDateTime()> now,
              QObject* parent = nullptr);

    // The schedule tick; armed by the start command, disarmed by the stop command.
    QTimer& Timer2();

    // One tick: evaluate the schedule, hand the verdict to the supervisor, refresh the uptime.
    void Timer2_Timer();
    // "All Week" ticked greys the seven day boxes; otherwise it clears them.
    void chkAllWeek_Click();
    // "Reset": no day, no time window, schedule not enabled.
    void cmdTimeReset_Click();
    // "Enable" is read only by the start command; changing it neither arms nor disarms the schedule.
    void chkTime_Click();

    // The last evaluation: today's box is set, now lies inside the window, today's name.
    bool DayMatch() const { return m_dayMatch; }
    bool TimeMatch() const { return m_timeMatch; }
    QString TodayName() const { return m_todayName; }

private:
    schedule::ScheduleInputs readInputs() const;

    SchedulerWidgets m_ui;
    Supervisor& m_supervisor;
    std::function<QDateTime()> m_now;
    bool m_dayMatch = false;
    bool m_timeMatch = false;
    QString m_todayName;
};

} // namespace tw
