#pragma once

#include <QObject>

class QTimer;

namespace tw {

class Form1;

namespace schedule {
struct ScheduleInputs;
}

// Runs the server only on the chosen weekdays and inside the daily time window: the "Scheduler"
// tab's rules and the schedule tick. The decisions themselves are made by schedule/ScheduleRules.
class Scheduler final : public QObject {
    Q_OBJECT
public:
    explicit Scheduler(Form1& form);

    // The schedule tick; armed by the start command, disarmed by the stop command.
    QTimer& Timer2();

    // One tick: look for a server window, evaluate the schedule, act on it, refresh the uptime.
    void Timer2_Timer();
    // "All Week" ticked greys the seven day boxes; otherwise it clears them.
    void chkAllWeek_Click();
    // "Reset": no day, no time window, schedule not enabled.
    void cmdTimeReset_Click();
    // "Enable" is read only by the start command; changing it neither arms nor disarms the schedule.
    void chkTime_Click();

private:
    // Evaluates the schedule against the tab's controls, stores the flags and applies the decision.
    void CheckSchedule();
    schedule::ScheduleInputs readInputs() const;

    Form1& m_form;
    QTimer* m_timer2 = nullptr;
};

} // namespace tw
