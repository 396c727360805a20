#pragma once

#include "core/files/ErrorControl.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace tw {

// The launcher's own files, named relative to the folder it runs in.
inline constexpr const char* modsListFileName = "Mods.txt";
inline constexpr const char* launcherSettingsFileName = "hlds.cfg";
inline constexpr const char* installedVersionFileName = "twversion.txt";

// The mods list: every field of the file is one mod folder, in file order.
std::variant<QStringList, Failure> readModsList(const QString& path);

// The two folders kept between runs.
struct LauncherSettings {
    QString halfLifePath;
    QString serverDocPath;
};

// Reads the first two fields; fewer than two is a read past the end of the file.
std::variant<LauncherSettings, Failure> readLauncherSettings(const QString& path);

// Whether `folder` can be stored: a double quote would end its quoted field early.
bool fitsLauncherSettings(const QString& folder);

// One line in UTF-8: both folders in double quotes, separated by a comma. A folder that does not
// fit is refused and nothing is written.
Outcome writeLauncherSettings(const QString& path, const LauncherSettings& settings);

} // namespace tw
