/*
 * Finds the rcon password a server.cfg sets, locates and reads a mod's server.cfg, and supplies
 * the console text shown when rcon is off.
 */
#include "core/servercfg/RconPassword.h"

#include "core/files/TextFile.h"

#include <QDir>

namespace tw {

namespace {
const QByteArray variable("rcon_password");

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

QByteArray rconPasswordIn(const QByteArray& serverCfg) {
    QByteArray password;
    // Each matching line overwrites password, so the last one wins. A line starting with // fails
    // startsWith and is passed over.
    for (QByteArray line : serverCfg.split('\n')) {
        line = line.trimmed();
        // The name must be followed by a blank, so rcon_passwordX and a bare rcon_password line
        // are both skipped.
        if (!line.startsWith(variable) || line.size() == variable.size() || !isBlank(line[variable.size()]))
            continue;
        const QByteArray value = line.mid(variable.size()).trimmed();
        if (value.startsWith('"')) {
            const qsizetype close = value.indexOf('"', 1);
            // An unclosed quote takes the rest of the line as the password.
            password = close < 0 ? value.mid(1) : value.mid(1, close - 1);
            continue;
        }
        qsizetype end = 0;
        // The scan stops at the first blank or //, so abc//x gives abc.
        while (end < value.size() && !isBlank(value[end]) && !value.mid(end).startsWith("//"))
            ++end;
        password = value.left(end);
    }
    return password;
}

QString serverCfgPathOf(const QString& halfLifePath, const QString& mod) {
    return QDir(halfLifePath).filePath(mod + QStringLiteral("/server.cfg"));
}

QByteArray rconPasswordOfFile(const QString& path) {
    const auto bytes = readFileBytes(path);
    const QByteArray* contents = std::get_if<QByteArray>(&bytes);
    // A file that cannot be read gives an empty password, the same as a file with none.
    return contents ? rconPasswordIn(*contents) : QByteArray();
}

QString rconOffText() {
    return QStringLiteral(
        "Remote console is off: rcon_password in server.cfg is empty, so the server takes "
        "no rcon command. Set \"Remote Console:\" under Passwords on the Server.cfg tab (or rcon_password "
        "in server.cfg), then start the server again.");
}

} // namespace tw
