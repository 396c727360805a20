#pragma once

#include "core/process/CommandLine.h"
#include "core/process/ProgramStart.h"
#include "platform/Platform.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tw {

// The dedicated server programs a Half-Life folder can hold.
enum class ServerProgram {
    WindowsServer, // hlds.exe: natively on Windows, through Wine elsewhere
    NativeLinux,   // hlds_linux: the console server for Linux, started directly (never hlds_run)
};

// The server this host starts from `halfLifePath`: off Windows an executable hlds_linux in the
// folder wins; otherwise (and always on Windows) hlds.exe.
ServerProgram serverProgramIn(const QString& halfLifePath, const StartHost& host);

// A server start: the call, and the variables set in the server's environment on top of the
// launcher's own (which never changes).
struct ServerLaunch {
    ProgramCall call;
    std::vector<std::pair<QString, QString>> environment;

    bool operator==(const ServerLaunch&) const = default;
};

// LD_LIBRARY_PATH for a native server in `halfLifePath`: the folder first, then `current` (the
// launcher's own value) when there is one.
QString nativeLibraryPath(const QString& halfLifePath, const QString& current);

// The direct start of `program` with the form's values: the same arguments and working folder for
// both programs; hlds_linux also gets its folder first on LD_LIBRARY_PATH.
ServerLaunch directServerLaunch(const ServerLaunchValues& values, ServerProgram program,
                                const QString& currentLibraryPath);

// The platform's request for `launch` (its call already prepared for the host): window shown
// normally with the focus, the environment additions, and the output captured for the logs.
platform::StartRequest capturedStartRequest(const ServerLaunch& launch);

// Why ServerDoc cannot take the server of `program`, or nothing when it can.
std::optional<QString> serverDocRefusal(ServerProgram program);

} // namespace tw
