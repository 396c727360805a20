#pragma once

#include <QList>
#include <QString>

namespace tw {

// A player as the console's `status` command lists them:
//     #      name userid uniqueid frag time ping loss adr
//     # 1 "Player One"   101 STEAM_0:1:23 5 10:02 50 0 127.0.0.1:27005
// The user id names the player in kick and ban commands (kick "#101"); the address is missing for bots.
struct StatusPlayer {
    int userId = 0;
    QString name;
    QString uniqueId;
    int frags = 0;
    QString time;
    QString address;
    bool operator==(const StatusPlayer&) const = default;
};

// The players of a `status` reply; lines of any other shape are passed over.
QList<StatusPlayer> readStatusPlayers(const QString& reply);

// The command that kicks the player with `userId`: kick "#101".
QString kickCommand(int userId);
// The command that bans the player with `userId` for `minutes` (0: for good) and kicks them.
QString banCommand(int userId, int minutes);

} // namespace tw
