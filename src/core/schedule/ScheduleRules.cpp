/*
 * Turns the schedule's plain inputs (day boxes, time-box texts, the current date and time, and the
 * server windows seen) into one decision. CheckSchedule combines the weekday test and the
 * daily-window test, and the tick that calls it carries out the chosen action.
 */
#include "core/schedule/ScheduleRules.h"

#include "core/text/LeadingNumber.h"

#include <algorithm>

namespace tw::schedule {

namespace {

// Beyond this a typed number only gets longer, not more meaningful; stopping here keeps
// hour * 100 + minute far from overflow.
constexpr std::int64_t largestReadNumber = 999'999'999;

// Sunday first, like the day boxes.
constexpr std::array<const char*, 7> englishDayNames = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                                        "THURSDAY", "FRIDAY", "SATURDAY"};

// Position of the date's weekday among the day boxes (Sunday 0 ... Saturday 6), -1 for no date.
int dayBoxIndex(QDate date) {
    // QDate numbers Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and matches the box order.
    return date.isValid() ? date.dayOfWeek() % 7 : -1;
}

std::int64_t hhmm(const QString& hour, const QString& minute) {
    // Hour 22 and minute 30 give 2230, so window bounds compare as plain numbers.
    return leadingNumber(hour) * 100 + leadingNumber(minute);
}

} // namespace

std::int64_t leadingNumber(QStringView text) {
    const QString number = leadingNumberText(text, {.decimal = false, .anyWhiteSpace = true});
    std::int64_t value = 0;
    for (const QChar c : number) {
        // The cap applies after each digit, so the value never grows past largestReadNumber before
        // the next multiply by 10.
        if (c >= u'0' && c <= u'9')
            value = std::min(value * 10 + (c.unicode() - u'0'), largestReadNumber);
    }
    // The sign goes on after the digits are summed, so "-12" gives -12 and a capped run stays
    // capped in both directions.
    return number.startsWith(u'-') ? -value : value;
}

QString TodayName(QDate date) {
    const int index = dayBoxIndex(date);
    return index < 0 ? QString() : QString::fromLatin1(englishDayNames[static_cast<std::size_t>(index)]);
}

bool CheckDays(const DayBoxes& days, QDate today) {
    const int index = dayBoxIndex(today);
    return index >= 0 && days[static_cast<std::size_t>(index)] != 0;
}

bool timeWindowSwitchedOff(const TimeTexts& times) {
    return leadingNumber(times.startHour) == 0 && leadingNumber(times.startMinute) == 0 &&
           leadingNumber(times.stopHour) == 0 && leadingNumber(times.stopMinute) == 0;
}

bool CheckTimeWindow(const TimeTexts& times, QTime now) {
    const std::int64_t start = hhmm(times.startHour, times.startMinute);
    const std::int64_t stop = hhmm(times.stopHour, times.stopMinute);
    const std::int64_t current = now.hour() * 100 + now.minute();
    // Start 2200 and stop 0600 take the midnight branch: at 2330 current >= start holds, at 0500
    // current < stop holds, and at 1200 neither holds.
    if (stop >= start)
        return start <= current && current < stop;
    return current >= start || current < stop;
}

ScheduleDecision CheckSchedule(const ScheduleInputs& inputs) {
    ScheduleDecision decision;
    decision.TodayName = TodayName(inputs.now.date());
    decision.DayMatch = CheckDays(inputs.days, inputs.now.date());
    decision.TimeMatch =
        timeWindowSwitchedOff(inputs.times) || CheckTimeWindow(inputs.times, inputs.now.time());

    const bool open = decision.DayMatch && decision.TimeMatch;
    // An open schedule with no window found starts the watchdog, and a closed one with a recorded
    // launcher window stops the server. Any other mix does nothing, which leaves a running server
    // alone while the schedule is open.
    if (open && inputs.ServerWindowSeen == 0)
        decision.action = ScheduleAction::StartWatchdog;
    else if (!open && inputs.ServerWindow != 0)
        decision.action = ScheduleAction::StopServer;
    return decision;
}

} // namespace tw::schedule
