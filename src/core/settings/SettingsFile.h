#pragma once

#include "core/files/ErrorControl.h"
#include "core/settings/ServerSettings.h"

#include <QString>
#include <variant>

namespace tw {

// The launcher's options beyond the two folders of hlds.cfg, in an ini file beside it.
inline constexpr const char* launcherOptionsFileName = "tarnwick.ini";

// The options part of `settings` (everything but the two folders) as the text of tarnwick.ini:
// "[Server]", "[Schedule]" and "[Alerts]" sections of "Key=value" lines. A value that would not read back as
// it is (blanks at either end, a leading quote, a backslash) is written in double quotes with
// backslash escapes.
QString settingsIniText(const ServerSettings& settings);

// Reads the options of tarnwick.ini's `text` into `settings`; a key that is missing or unreadable
// leaves its value as it was, so the form's defaults hold where nothing was saved.
void readSettingsIni(const QString& text, ServerSettings& settings);

// Reads the whole settings kept in `launcherFolder`: the folders from hlds.cfg, the options from
// tarnwick.ini. A missing tarnwick.ini is no failure (nothing was saved yet); a missing or short
// hlds.cfg is, with the file named, and the options are still read.
struct SettingsReading {
    ServerSettings settings;
    Outcome folders; // why hlds.cfg could not be read, with its path as context
};
SettingsReading readServerSettings(const QString& launcherFolder);

// Writes the options of `settings` to tarnwick.ini in `launcherFolder`, readable by its owner alone
// (it holds the webhook's address), replaced whole and synced,
// so a failure leaves the old file as it was.
Outcome writeSettingsIni(const QString& launcherFolder, const ServerSettings& settings);

} // namespace tw
