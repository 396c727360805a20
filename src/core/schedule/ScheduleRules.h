#pragma once
// The schedule's rules over plain values: which weekdays are allowed, whether the time of day lies
// inside the daily window, and what one schedule tick has to do about it. Nothing here reads a
// control or a clock; the schedule tick gathers the values and applies the decision.

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

namespace tw::schedule {

// The seven day boxes in the order Sunday, Monday, ... Saturday, each holding its check-box value
// (0 unchecked, 1 ticked, 2 grey). A ticked or grey box allows its weekday.
using DayBoxes = std::array<int, 7>;

// The texts of the four time boxes as typed or chosen: start hour, start minute, stop hour, stop minute.
struct TimeTexts {
    QString startHour;
    QString startMinute;
    QString stopHour;
    QString stopMinute;
};

enum class ScheduleAction {
    Nothing,
    StartWatchdog, // switch the keep-up watchdog on; it starts the server at its next tick
    StopServer,    // run the stop command, then arm the schedule tick again
};

struct ScheduleInputs {
    DayBoxes days{};
    TimeTexts times;
    QDateTime now;                       // the current local date and time
    std::uintptr_t ServerWindowSeen = 0; // the "hlds" window found by this tick, 0 when none
    std::uintptr_t ServerWindow = 0;     // the window of the launcher's last start, 0 when none
};

struct ScheduleDecision {
    bool DayMatch = false;  // today's box is set
    bool TimeMatch = false; // now lies inside the daily window, or the window is switched off
    QString TodayName;      // today's weekday, upper-case English
    ScheduleAction action = ScheduleAction::Nothing;
};

// The whole number at the start of `text`: leading blanks skipped, an optional sign, then digits.
// Text without a leading number counts as 0; anything after the digits is ignored ("8a" is 8).
// Very long digit runs saturate instead of overflowing.
std::int64_t leadingNumber(QStringView text);

// The upper-case English name of the date's weekday ("MONDAY"), whatever the system language.
QString TodayName(QDate date);

// True when the box of the date's weekday is ticked or grey. The weekday is taken from the date
// itself, never from a translated day name, so the schedule works under every system language.
bool CheckDays(const DayBoxes& days, QDate today);

// All four times read as 0 (0:00 to 0:00): the daily window is off and every time of day matches.
bool timeWindowSwitchedOff(const TimeTexts& times);

// Whether `now` lies in the window from start (included) to stop (excluded), both as hour * 100 +
// minute. A stop before the start runs across midnight; a stop equal to the start never opens.
// Hours above 23 and minutes above 59 enter the bounds as the numbers they are.
bool CheckTimeWindow(const TimeTexts& times, QTime now);

// One evaluation of the schedule: start the watchdog when the schedule is open and no server
// window is seen, stop the server when it is closed and the launcher has one recorded.
ScheduleDecision CheckSchedule(const ScheduleInputs& inputs);

} // namespace tw::schedule
