#pragma once
// The headless tests' world (a demo copy whose server is the console stand-in) made ready for an
// update with the SteamCMD stand-in.

#include "HeadlessWorld.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tw::test {

// tarnwick.ini: "Always Up", an all-week schedule, and the SteamCMD stand-in as the chosen SteamCMD.
QByteArray updateOptions(const QString& port);
// The SteamCMD stand-in's options: slow progress, the console stand-in as the server it installs
// (a copy of the world's server program), its arguments logged to `log`.
QStringList steamCmdOptions(const HeadlessWorld& world, const QString& log);
// Sets `variables` ("NAME=VALUE") in this process, for the programs it starts.
void useHere(const QStringList& variables);

} // namespace tw::test
