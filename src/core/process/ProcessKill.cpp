/*
 * Finds processes by the end of their image name and ends them. Killapp lists the running
 * processes once, matches them through processesNamed and asks the platform to end each match.
 */
#include "core/process/ProcessKill.h"

namespace tw {

std::vector<std::int64_t> processesNamed(const std::vector<platform::ProcessEntry>& processes,
                                         const QString& name) {
    const std::string suffix = name.toStdString();
    std::vector<std::int64_t> matching;
    for (const platform::ProcessEntry& process : processes)
        if (platform::imageNameEndsWith(process.imageName, suffix))
            matching.push_back(process.pid);
    return matching;
}

bool Killapp(const QString& name) {
    const std::vector<std::int64_t> matching = processesNamed(platform::runningProcesses(), name);
    for (const std::int64_t pid : matching)
        platform::terminateProcess(pid); // one that is already gone or not ours is passed over
    // Reports that something matched, not that anything was ended.
    return !matching.empty();
}

} // namespace tw
