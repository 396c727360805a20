#pragma once

#include "core/process/CommandLine.h"
#include "core/process/ProgramStart.h"
#include "core/process/ServerStart.h"

namespace tw {

// The start of the server the Half-Life folder offers on `host` (hlds_linux off Windows when it is
// there, else hlds.exe, through Wine where needed) for the form's `values`, its output captured
// for the run logs; or the message why it cannot be started.
ServerStart directServerStart(const ServerLaunchValues& values, const StartHost& host);

// The platform's start request for a prepared call, its window shown normally and given the focus.
platform::StartRequest startRequestFor(const ProgramCall& call);

} // namespace tw
