#pragma once

#include "core/process/CommandLine.h"
#include "core/schedule/ScheduleRules.h"
#include "core/settings/ServerSettings.h"

namespace tw {

// The command line's values of the settings.
ServerLaunchValues launchValuesOf(const ServerSettings& settings);

// The schedule's inputs of the settings at `now`.
schedule::ScheduleInputs scheduleInputsOf(const ScheduleSettings& settings, const QDateTime& now);

// Why the settings cannot run a server without a window to ask: no Half-Life folder, no server
// program in it, no starting map, or a port that is not one. Empty when they can.
QString settingsProblem(const ServerSettings& settings);

} // namespace tw
