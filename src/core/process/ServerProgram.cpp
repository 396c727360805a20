/*
 * Chooses which server program a Half-Life folder runs on this host and turns the form's values
 * into a launch. For hlds_linux the program path is swapped and LD_LIBRARY_PATH is extended. The
 * launch then becomes a platform start request with output captured. It also gives the text that
 * refuses Server Doc for a folder running hlds_linux.
 */
#include "core/process/ServerProgram.h"

#include "core/process/ServerStartRequest.h"

#include <QDir>
#include <QFileInfo>

namespace tw {

namespace {
const QString nativeServerName = QStringLiteral("hlds_linux");
const QString libraryPathVariable = QStringLiteral("LD_LIBRARY_PATH");
} // namespace

ServerProgram serverProgramIn(const QString& halfLifePath, const StartHost& host) {
    // An empty path cannot hold hlds_linux, and a host that runs Windows programs always uses
    // hlds.exe.
    if (host.runsWindowsPrograms || halfLifePath.isEmpty())
        return ServerProgram::WindowsServer;
    const QFileInfo native(QDir(halfLifePath).filePath(nativeServerName));
    // Both tests are needed: a folder of that name, or a file without the execute bit, falls back
    // to hlds.exe.
    return native.isFile() && native.isExecutable() ? ServerProgram::NativeLinux
                                                    : ServerProgram::WindowsServer;
}

QString nativeLibraryPath(const QString& halfLifePath, const QString& current) {
    // Example: folder /hl with current /usr/lib gives "/hl:/usr/lib"; an empty current gives "/hl"
    // alone, with no trailing colon.
    return current.isEmpty() ? halfLifePath : halfLifePath + QLatin1Char(':') + current;
}

ServerLaunch directServerLaunch(const ServerLaunchValues& values, ServerProgram program,
                                const QString& currentLibraryPath) {
    ServerLaunch start{directServerCall(values), {}};
    if (program == ServerProgram::NativeLinux) {
        // Only the program changes; the arguments and working folder stay those of
        // directServerCall.
        start.call.program = QDir(values.halfLifePath).filePath(nativeServerName);
        start.environment.emplace_back(libraryPathVariable,
                                       nativeLibraryPath(values.halfLifePath, currentLibraryPath));
    }
    return start;
}

platform::StartRequest capturedStartRequest(const ServerLaunch& launch) {
    platform::StartRequest request = startRequestFor(launch.call);
    for (const auto& [name, value] : launch.environment)
        request.environment.emplace_back(name.toStdString(), value.toStdString());
    request.captureOutput = true;
    return request;
}

std::optional<QString> serverDocRefusal(ServerProgram program) {
    if (program == ServerProgram::WindowsServer)
        return std::nullopt;
    return QStringLiteral("Server Doc restarts only the Windows server, hlds.exe. This Half-Life folder "
                          "holds the Linux server hlds_linux, which the launcher watches itself: untick "
                          "\"Server Doc\" and tick \"Always Up\" to keep it running. Nothing was started.");
}

} // namespace tw
