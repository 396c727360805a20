/*
 * Builds the captured start of a folder's server. It picks the program and builds the launch with
 * the launcher's own LD_LIBRARY_PATH. prepareStart then adapts the call to the host, and the
 * result is either the request or the problem's text.
 */
#include "core/process/ServerStartRequest.h"

#include "core/process/ServerProgram.h"

namespace tw {

platform::StartRequest startRequestFor(const ProgramCall& call) {
    platform::StartRequest request;
    request.program = call.program.toStdString();
    for (const QString& argument : call.arguments)
        request.args.push_back(argument.toStdString());
    request.workingDir = call.workingDir.toStdString();
    request.show = platform::WindowShow::NormalFocus;
    return request;
}

ServerStart directServerStart(const ServerLaunchValues& values, const StartHost& host) {
    ServerLaunch launch = directServerLaunch(values, serverProgramIn(values.halfLifePath, host),
                                             qEnvironmentVariable("LD_LIBRARY_PATH"));
    const auto prepared = prepareStart(launch.call, host);
    if (const auto* problem = std::get_if<StartProblem>(&prepared))
        return {std::nullopt, startProblemText(*problem)};
    // The prepared call replaces the launch's own, so the request carries what prepareStart made
    // of it.
    launch.call = std::get<ProgramCall>(prepared);
    return {capturedStartRequest(launch), {}};
}

} // namespace tw
