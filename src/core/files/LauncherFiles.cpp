/*
 * Reads the mods list and hlds.cfg through readTextFile and readFields. Writes hlds.cfg as one
 * line of two quoted fields, and refuses any folder whose double quote would break that quoting.
 */
#include "core/files/LauncherFiles.h"

#include "core/files/TextFile.h"
#include "core/text/FieldReader.h"

namespace tw {

std::variant<QStringList, Failure> readModsList(const QString& path) {
    auto text = readTextFile(path);
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    return readFields(std::get<QString>(text));
}

std::variant<LauncherSettings, Failure> readLauncherSettings(const QString& path) {
    auto text = readTextFile(path);
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    const QStringList fields = readFields(std::get<QString>(text));
    // A file that holds only one folder is reported as a read past the end rather than filled in
    // with a blank.
    if (fields.size() < 2)
        return Failure{FailureKind::ReadPastEnd, {}};
    // Any fields after the second are ignored.
    return LauncherSettings{fields[0], fields[1]};
}

bool fitsLauncherSettings(const QString& folder) {
    return !folder.contains(QLatin1Char('"'));
}

Outcome writeLauncherSettings(const QString& path, const LauncherSettings& settings) {
    if (!fitsLauncherSettings(settings.halfLifePath) || !fitsLauncherSettings(settings.serverDocPath))
        return Failure{FailureKind::CannotWrite,
                       QStringLiteral("a folder holding a double quote cannot be stored")};
    // For "C:/HL" and "D:/Docs" the line written is "C:/HL","D:/Docs".
    const auto quoted = [](const QString& text) -> QString {
        return QLatin1Char('"') + text + QLatin1Char('"');
    };
    return writeTextFile(path,
                         {quoted(settings.halfLifePath) + QLatin1Char(',') + quoted(settings.serverDocPath)});
}

} // namespace tw
