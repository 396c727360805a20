/*
 * Prepares a HeadlessWorld for an update run. updateOptions builds tarnwick.ini text,
 * steamCmdOptions copies the world's server program and returns NAME=VALUE settings for the
 * STEAMCMD_STANDIN_* variables, and useHere puts such settings into this process's environment, so
 * that programs started later inherit them.
 */
#include "SteamCmdWorld.h"

#include <QFile>

namespace tw::test {

// Only the port varies. STANDIN_STEAMCMD is pasted in as the SteamCMD Path by adjacent string
// literals, so it must expand to a string literal.
QByteArray updateOptions(const QString& port) {
    return "[Server]\nPort=" + port.toUtf8() + "\nMap=de_dust\nAlwaysUp=1\n" +
           "[Schedule]\nDays=1111111\nAllWeek=1\nStartHour=0\nStartMinute=00\nStopHour=23\nStopMinute=59\n"
           "Enable=1\n[SteamCMD]\nPath=" STANDIN_STEAMCMD "\n";
}

QStringList steamCmdOptions(const HeadlessWorld& world, const QString& log) {
    // a copy: the stand-in cannot copy a file over itself
    const QString image = world.launcherFolder() + QStringLiteral("/server-image");
    // QFile::copy does not overwrite an existing file, so an image left by an earlier run is
    // removed first.
    QFile::remove(image);
    if (!QFile::copy(world.serverProgram(), image))
        qFatal("cannot copy the server program");
    return {QStringLiteral("STEAMCMD_STANDIN_SERVER=") + image,
            QStringLiteral("STEAMCMD_STANDIN_PROGRESS=20"), QStringLiteral("STEAMCMD_STANDIN_LINE_MS=40"),
            QStringLiteral("STEAMCMD_STANDIN_LOG=") + log};
}

// section splits at the first '=' only, so "A=b=c" sets A to "b=c".
void useHere(const QStringList& variables) {
    for (const QString& variable : variables)
        qputenv(variable.section(u'=', 0, 0).toUtf8().constData(), variable.section(u'=', 1).toUtf8());
}

} // namespace tw::test
