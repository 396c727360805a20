/*
 * Turns saved settings into the values that the server's command line and the schedule rules take.
 * It also checks whether the settings can start a server with nobody to ask.
 */
#include "core/supervision/LaunchValues.h"

#include "core/process/ServerStartRequest.h"
#include "core/text/CheckBoxValue.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tw {

ServerLaunchValues launchValuesOf(const ServerSettings& settings) {
    ServerLaunchValues values;
    values.halfLifePath = settings.halfLifePath;
    values.port = settings.port;
    values.players = settings.players;
    values.map = settings.map;
    values.heapSize = settings.heapSize;
    values.serverDocFolder = settings.serverDocPath;
    values.lan = settings.lan;
    return values;
}

schedule::ScheduleInputs scheduleInputsOf(const ScheduleSettings& settings, const QDateTime& now) {
    schedule::ScheduleInputs inputs;
    // inputs.days must hold at least as many entries as settings.days. Each check state becomes
    // the schedule's day value.
    std::transform(settings.days.begin(), settings.days.end(), inputs.days.begin(),
                   [](Qt::CheckState day) { return checkBoxValue(day); });
    inputs.times = {settings.startHour, settings.startMinute, settings.stopHour, settings.stopMinute};
    inputs.now = now;
    return inputs;
}

// The checks run in order and the first problem found is returned, so a missing folder hides a bad
// port.
QString settingsProblem(const ServerSettings& settings) {
    if (settings.halfLifePath.isEmpty())
        return QStringLiteral(
            "No Half-Life folder is set: choose one with Find in the window, or write it into "
            "hlds.cfg.");
    if (!QFileInfo(settings.halfLifePath).isDir())
        return QStringLiteral("The Half-Life folder %1 does not exist.")
            .arg(QDir::toNativeSeparators(settings.halfLifePath));
    // The start is built from these very settings on the current host. When it yields no request,
    // its problem is returned as it stands.
    if (const ServerStart start = directServerStart(launchValuesOf(settings), currentStartHost());
        !start.request)
        return start.problem;
    bool ok = false;
    const uint port = settings.port.trimmed().toUInt(&ok);
    // " 27015 " passes, while "0", "65536" and "x" are refused.
    if (!ok || port == 0 || port > 65535)
        return QStringLiteral("The port \"%1\" is not a port number (1 to 65535).").arg(settings.port);
    if (settings.map.isEmpty())
        return QStringLiteral("No starting map is set.");
    return {};
}

} // namespace tw
