#pragma once

#include <QByteArray>
#include <QString>

namespace tw {

// The remote-console password a server reads from its server.cfg when it starts: the value of the
// last rcon_password line that is not commented out, as the server takes it (the text in quotes,
// or the first word, up to a "//" comment). Empty when there is none: rcon is then off.
QByteArray rconPasswordIn(const QByteArray& serverCfg);

// The mod's server.cfg in the Half-Life folder.
QString serverCfgPathOf(const QString& halfLifePath, const QString& mod);

// The password in the server.cfg at `path`; empty when the file is missing or cannot be read.
QByteArray rconPasswordOfFile(const QString& path);

// What the console says when rcon is off, with how to turn it on.
QString rconOffText();

} // namespace tw
