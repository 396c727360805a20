/*
 * Reads the mods list and the launcher settings file through readTextFile and readFields, and
 * writes the settings file back as one line. A read failure is passed up unchanged.
 */
#include "app/LauncherFiles.h"

#include "app/FieldReader.h"
#include "app/TextFile.h"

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
    // Missing fields give ReadPastEnd with an empty description; fields after the second are
    // ignored.
    if (fields.size() < 2)
        return Failure{FailureKind::ReadPastEnd, {}};
    return LauncherSettings{fields[0], fields[1]};
}

Outcome writeLauncherSettings(const QString& path, const LauncherSettings& settings) {
    const auto quoted = [](const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); };
    // The file is written whole through writeTextFile, which adds CR LF after the line.
    return writeTextFile(path,
                         {quoted(settings.halfLifePath) + QLatin1Char(',') + quoted(settings.serverDocPath)});
}

} // namespace tw
