/*
 * Turns the form's values into a platform start request. prepareStart yields either a
 * StartProblem, which directServerStart turns into message text with no request, or a ProgramCall,
 * which startRequestFor copies field by field into a platform request.
 */
#include "process/ServerStartRequest.h"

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
    const auto prepared = prepareStart(directServerCall(values), host);
    if (const auto* problem = std::get_if<StartProblem>(&prepared))
        return {std::nullopt, startProblemText(*problem)};
    return {startRequestFor(std::get<ProgramCall>(prepared)), {}};
}

} // namespace tw
