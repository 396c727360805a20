#include "core/net/StatusPlayers.h"

#include <QRegularExpression>

namespace tw {

QList<StatusPlayer> readStatusPlayers(const QString& reply) {
    // the name runs to the last quote that a user id and a unique id follow, so a name may hold quotes
    static const QRegularExpression line(QString::fromLatin1(
        R"re(^#\s*\d+\s+"(.*)"\s+(\d+)\s+(\S+)\s+(-?\d+)\s+(\S+)\s+-?\d+\s+-?\d+(?:\s+(\S+))?\s*$)re"));
    QList<StatusPlayer> players;
    for (const QString& text : reply.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text.trimmed());
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const int userId = match.captured(2).toInt(&ok);
        if (!ok)
            continue;
        players.append({userId, match.captured(1), match.captured(3), match.captured(4).toInt(),
                        match.captured(5), match.captured(6)});
    }
    return players;
}

QString kickCommand(int userId) {
    return QStringLiteral("kick \"#%1\"").arg(userId);
}

QString banCommand(int userId, int minutes) {
    return QStringLiteral("banid %1 #%2 kick").arg(minutes).arg(userId);
}

} // namespace tw
