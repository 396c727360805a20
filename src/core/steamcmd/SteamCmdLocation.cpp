/*
 * Finds a SteamCMD program in three steps: it gathers this system's places into SteamCmdPlaces,
 * turns them into an ordered list of candidates, and takes the first one that steamCmdProblem
 * accepts. Because the places are a plain struct, steamCmdCandidates works on any values given to
 * it.
 */
#include "core/steamcmd/SteamCmdLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QProcessEnvironment>

namespace tw {

SteamCmdPlaces steamCmdPlacesHere(const QString& chosen) {
    SteamCmdPlaces places;
    places.chosen = chosen;
    places.windows = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
    const QString path = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"));
    // SkipEmptyParts drops empty entries such as the one in "a::b"; the separator is ';' on
    // Windows and ':' elsewhere.
    places.pathFolders = path.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    places.home = QDir::homePath();
    places.programFolder = QCoreApplication::applicationDirPath();
    return places;
}

QStringList steamCmdCandidates(const SteamCmdPlaces& places) {
    QStringList candidates;
    // The operator's choice comes first, so it wins whenever it is runnable; an empty choice is
    // not tried.
    if (!places.chosen.isEmpty())
        candidates << places.chosen;
    if (places.windows) {
        if (!places.programFolder.isEmpty())
            candidates << places.programFolder + QStringLiteral("/steamcmd.exe");
        // Windows stops here: PATH and the home folder are not searched.
        candidates << QStringLiteral("C:/steamcmd/steamcmd.exe");
        return candidates;
    }
    for (const QString& folder : places.pathFolders)
        if (QDir::isAbsolutePath(folder)) // a relative PATH entry would depend on the working folder
            candidates << folder + QStringLiteral("/steamcmd");
    // Example: PATH "/usr/bin:bin" with home /home/op gives /usr/bin/steamcmd,
    // /usr/games/steamcmd, then /home/op/steamcmd/steamcmd.sh; "bin" is skipped as relative.
    candidates << QStringLiteral("/usr/games/steamcmd");
    if (!places.home.isEmpty())
        candidates << places.home + QStringLiteral("/steamcmd/steamcmd.sh");
    return candidates;
}

QString steamCmdProblem(const QString& path) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    // Checked in this order, so the message names the first thing wrong: empty, absent, not a
    // file, then not executable.
    if (path.isEmpty())
        return QStringLiteral("No SteamCMD is chosen.");
    if (!info.exists())
        return QStringLiteral("SteamCMD was not found at %1.").arg(shown);
    if (!info.isFile())
        return QStringLiteral("%1 is not a program.").arg(shown);
    if (!info.isExecutable())
        return QStringLiteral("%1 cannot be run: it is not executable.").arg(shown);
    return {};
}

QString findSteamCmd(const SteamCmdPlaces& places) {
    // Returns empty when no candidate is runnable.
    for (const QString& candidate : steamCmdCandidates(places))
        if (steamCmdProblem(candidate).isEmpty())
            return candidate;
    return {};
}

QString whereToGetSteamCmdText(bool windows) {
    if (windows)
        return QStringLiteral("SteamCMD was not found. Get steamcmd.zip from Valve "
                              "(https://steamcdn-a.akamaihd.net/client/installer/steamcmd.zip), unpack it "
                              "into C:\\steamcmd or beside Tarnwick, or choose steamcmd.exe.");
    return QStringLiteral("SteamCMD was not found. On Debian, install the \"steamcmd\" package from the "
                          "non-free section (apt install steamcmd); elsewhere unpack Valve's archive "
                          "(https://steamcdn-a.akamaihd.net/client/installer/steamcmd_linux.tar.gz) into "
                          "~/steamcmd, or choose the program.");
}

} // namespace tw
