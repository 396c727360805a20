// startProgram is startProcess for a program the launcher does not watch: nothing captured, and
// the process handles given back at once.

#include "platform/Platform.h"

namespace tw::platform {

std::optional<std::int64_t> startProgram(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& workingDir, WindowShow show) {
    StartRequest request;
    request.program = program;
    request.args = args;
    request.workingDir = workingDir;
    request.show = show;
    auto started = startProcess(request);
    if (!started)
        return std::nullopt;
    const std::int64_t pid = started->pid;
    releaseProcess(*started);
    return pid;
}

} // namespace tw::platform
