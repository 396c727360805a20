/*
 * Builds the fixed entry lists for the chase-camera combo box and the schedule's hour and minute
 * boxes.
 */
#include "core/servercfg/ComboLists.h"

#include "core/servercfg/ServerVariableTable.h"

namespace tw {

QStringList chaseCamModes() {
    return {QStringLiteral("Classic"), QStringLiteral("Locked"), QStringLiteral("FreeLook")};
}

QStringList hourEntries() {
    QStringList hours;
    for (int hour = 0; hour < 24; ++hour)
        hours << signedNumberForm(hour);
    return hours;
}

QStringList minuteEntries() {
    QStringList minutes;
    for (int minute = 0; minute < 60; ++minute)
        minutes << (minute < 10 ? QStringLiteral("0%1").arg(minute) : signedNumberForm(minute));
    return minutes;
}

} // namespace tw
