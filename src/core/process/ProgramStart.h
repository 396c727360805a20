#pragma once

#include "core/process/CommandLine.h"

#include <variant>

namespace tw {

// What the machine the launcher runs on offers for starting a program.
struct StartHost {
    bool runsWindowsPrograms = false; // Windows itself: an "MZ" program starts as it is
    QString wineProgram;              // the Wine loader found on PATH, empty when there is none
};

// The host the launcher runs on now.
StartHost currentStartHost();

// Why a program cannot be started, with the path concerned.
struct StartProblem {
    enum class Kind { NoFolderChosen, FolderMissing, ProgramMissing, WineNeeded };
    Kind kind;
    QString path;

    bool operator==(const StartProblem&) const = default;
};

// The call that really starts `call` on `host`, or why it cannot be started: its working folder
// must exist, its program must be a file, and a Windows program ("MZ" at the start of the file)
// off Windows runs through Wine with the program's path as Wine's first argument.
std::variant<ProgramCall, StartProblem> prepareStart(const ProgramCall& call, const StartHost& host);

// The message shown to the operator for `problem`.
QString startProblemText(const StartProblem& problem);

} // namespace tw
