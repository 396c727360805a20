#pragma once

#include "app/ErrorControl.h"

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

// One line: both folders in double quotes, separated by a comma.
Outcome writeLauncherSettings(const QString& path, const LauncherSettings& settings);

} // namespace tw
