/*
 * Chooses the folder for the launcher's files. The first portable folder that holds Mods.txt is
 * used untouched. Otherwise the per-user folder is created and seeded, and the first step that
 * fails is returned with the folder.
 */
#include "core/files/LauncherFolder.h"

#include "core/files/LauncherFiles.h"
#include "core/files/TextFile.h"
#include "core/text/FieldReader.h"

#include <QDir>
#include <QFileInfo>

namespace tw {

namespace {

QString fileIn(const QString& folder, const char* name) {
    return QDir(folder).absoluteFilePath(QString::fromLatin1(name));
}

Outcome writeWhenMissing(const QString& path, const QStringList& lines) {
    // An existing file is never overwritten, even an empty one, so the user's own edits survive.
    if (QFileInfo::exists(path))
        return std::nullopt;
    return writeTextFile(path, lines);
}

QString firstField(const QString& path) {
    auto text = readTextFile(path);
    if (auto* content = std::get_if<QString>(&text))
        return readFields(*content).value(0);
    return {};
}

Outcome prepareUserFolder(const QString& folder, const QString& version) {
    if (!QDir().mkpath(folder))
        return Failure{FailureKind::CannotWrite, QDir::toNativeSeparators(folder)};
    if (Outcome failure = writeWhenMissing(fileIn(folder, modsListFileName), {QStringLiteral("cstrike")}))
        return failure;
    if (Outcome failure =
            writeWhenMissing(fileIn(folder, launcherSettingsFileName), {QStringLiteral("\"\",\"\"")}))
        return failure;
    const QString versionFile = fileIn(folder, installedVersionFileName);
    // The version file is written only when the stored version differs, so an ordinary start
    // writes nothing.
    if (firstField(versionFile) == version)
        return std::nullopt;
    return writeTextFile(versionFile, {version});
}

} // namespace

LauncherFolderChoice chooseLauncherFolder(const QStringList& portableFolders, const QString& userFolder,
                                          const QString& version) {
    for (const QString& folder : portableFolders) {
        // Empty entries are skipped, since QDir of an empty path means the current folder.
        if (!folder.isEmpty() && QFileInfo(fileIn(folder, modsListFileName)).isFile())
            return {folder, std::nullopt};
    }
    return {userFolder, prepareUserFolder(userFolder, version)};
}

} // namespace tw
