#pragma once

#include "process/CommandLine.h"
#include "process/ProgramStart.h"
#include "process/Supervisor.h"

namespace tw {

// The start of hlds.exe in the Half-Life folder for the form's `values` on `host` (through Wine
// where needed), or the message why it cannot be started.
ServerStart directServerStart(const ServerLaunchValues& values, const StartHost& host);

// The platform's start request for a prepared call, its window shown normally and given the focus.
platform::StartRequest startRequestFor(const ProgramCall& call);

} // namespace tw
