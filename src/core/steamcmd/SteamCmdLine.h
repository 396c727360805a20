#pragma once

#include <QString>
#include <QStringView>

namespace tw {

// One line of SteamCMD's output, as far as an install or update cares.
struct SteamCmdLine {
    enum class Kind {
        Other,    // anything else
        Progress, // " Update state (0x61) downloading, progress: 45.23 (123 / 456)"
        Success,  // "Success! App '90' fully installed." (or "already up to date.")
        Error     // "Error! App '90' state is 0x202 after update job."
    };
    Kind kind = Kind::Other;
    QString stage;      // Progress: "downloading", "verifying update", ...
    double percent = 0; // Progress: 0 to 100
    QString state;      // Progress and Error: "0x61", "0x202"
};

SteamCmdLine readSteamCmdLine(QStringView line);

} // namespace tw
