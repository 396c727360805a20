/*
 * Finds the running server processes of one Half-Life folder. The first serversOfFolder works on a
 * given process list and path lookup: it keeps processes whose image name ends in a server image
 * name and whose program lies directly in the folder. The second overload feeds the first with the
 * platform's current processes. It then opens each match and checks its program again through the
 * handle. Both sides of every folder comparison go through canonicalFolder.
 */
#include "core/process/FolderServers.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace tw {

namespace {

// The folder as the file system names it (links resolved), so two spellings of one folder match.
QString canonicalFolder(const QString& folder) {
    // canonicalFilePath is empty for a path that does not exist, so cleanPath then gives a tidied
    // spelling instead, e.g. "/hl/../hl/" becomes "/hl".
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

// True when `program` lies directly in `folder` (already canonical).
bool liesIn(const std::string& program, const QString& folder) {
    // Only the program's own folder is compared, so a server in a subfolder does not match. An
    // empty program path, meaning one that is not known, never matches.
    return !program.empty() && canonicalFolder(QFileInfo(QString::fromStdString(program)).path()) == folder;
}

} // namespace

QStringList serverImageNames() {
    return {QStringLiteral("hlds.exe"), QStringLiteral("hlds_linux")};
}

std::vector<std::int64_t> serversOfFolder(const std::vector<platform::ProcessEntry>& processes,
                                          const std::function<std::string(std::int64_t)>& programPath,
                                          const QString& halfLifeFolder) {
    std::vector<std::int64_t> servers;
    // No folder yields no servers at once, before any process is looked at.
    if (halfLifeFolder.isEmpty())
        return servers;
    const QString folder = canonicalFolder(halfLifeFolder);
    std::vector<std::string> imageNames;
    for (const QString& name : serverImageNames())
        imageNames.push_back(name.toStdString());
    for (const platform::ProcessEntry& process : processes) {
        const auto isServerImage = [&process](const std::string& name) {
            return platform::imageNameEndsWith(process.imageName, name);
        };
        // The cheap image-name test comes first, so programPath is asked only about processes that
        // look like servers.
        if (std::none_of(imageNames.begin(), imageNames.end(), isServerImage))
            continue;
        if (liesIn(programPath(process.pid), folder))
            servers.push_back(process.pid);
    }
    return servers;
}

std::vector<platform::ProcessHandle> serversOfFolder(const QString& halfLifeFolder) {
    std::vector<platform::ProcessHandle> servers;
    const std::vector<std::int64_t> found =
        serversOfFolder(platform::runningProcesses(), platform::processProgramPath, halfLifeFolder);
    for (const std::int64_t pid : found) {
        // what it runs is read again through the handle: the number may belong to another process by now
        std::optional<platform::ProcessHandle> server = platform::openProcess(pid);
        // A pid that can no longer be opened gives no handle and is dropped.
        if (server && liesIn(server->program(), canonicalFolder(halfLifeFolder)))
            servers.push_back(std::move(*server));
    }
    return servers;
}

QString otherUsersServersNote() {
    // The empty text tells callers there is nothing to show.
    if (!platform::mayEndOtherUsersProcesses())
        return {};
    return QStringLiteral("Tarnwick runs with the rights to end other users' programs. It adopts and "
                          "ends only servers of its own user; other users' servers are left alone.");
}

} // namespace tw
