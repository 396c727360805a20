#include "core/process/FolderServers.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tw {

namespace {

// The folder as the file system names it (links resolved), so two spellings of one folder match.
QString canonicalFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

} // namespace

QStringList serverImageNames() {
    return {QStringLiteral("hlds.exe"), QStringLiteral("hlds_linux")};
}

std::vector<std::int64_t> serversOfFolder(const std::vector<platform::ProcessEntry>& processes,
                                          const std::function<std::string(std::int64_t)>& programPath,
                                          const QString& halfLifeFolder) {
    std::vector<std::int64_t> servers;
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
        if (std::none_of(imageNames.begin(), imageNames.end(), isServerImage))
            continue;
        const QString program = QString::fromStdString(programPath(process.pid));
        if (!program.isEmpty() && canonicalFolder(QFileInfo(program).path()) == folder)
            servers.push_back(process.pid);
    }
    return servers;
}

std::vector<std::int64_t> serversOfFolder(const QString& halfLifeFolder) {
    return serversOfFolder(platform::runningProcesses(), platform::processProgramPath, halfLifeFolder);
}

} // namespace tw
