#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tw {

// The remote console's datagrams. Each starts FF FF FF FF. The client asks "challenge rcon" and is
// answered "challenge rcon <number>"; then it sends rcon <number> "<password>" <command>. The server
// answers with text datagrams, each FF FF FF FF 'l' and a part of the reply; a refusal is text too.

QByteArray rconChallengeRequest();

// The challenge number of a "challenge rcon <n>" answer; nothing for any other datagram.
std::optional<QByteArray> readRconChallenge(const QByteArray& datagram);

// Why a command cannot go to the server as typed (the password cannot be quoted, the command is
// not one line); empty when it can. Never quotes the password.
QString rconRefusal(const QByteArray& password, const QString& command);
// The command datagram; only for a password and command rconRefusal takes.
QByteArray rconCommand(const QByteArray& challenge, const QByteArray& password, const QString& command);

// The text of a reply datagram FF FF FF FF 'l' ...; nothing for any other datagram.
std::optional<QString> readRconText(const QByteArray& datagram);

// What a whole reply (the text of its datagrams joined) says.
enum class RconVerdict { Reply, BadPassword, Banned, BadChallenge };
RconVerdict rconVerdict(const QString& reply);

} // namespace tw
