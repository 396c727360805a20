/*
 * Builds and reads the remote console's datagrams: the challenge request, the command that carries
 * a challenge number, the password and the command, and the text of reply datagrams. The two
 * readers pick the payload out of a datagram or give nothing. rconRefusal screens a password and a
 * command before rconCommand puts them into one quoted line. rconVerdict sorts a joined reply by
 * its opening words.
 */
#include "core/net/RconPackets.h"

namespace tw {

namespace {
const QByteArray header("\xff\xff\xff\xff", 4);
const QByteArray challengeAnswer("challenge rcon ");

bool hasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}
} // namespace

QByteArray rconChallengeRequest() {
    return header + "challenge rcon\n";
}

std::optional<QByteArray> readRconChallenge(const QByteArray& datagram) {
    if (!datagram.startsWith(QByteArray(header + challengeAnswer)))
        return std::nullopt;
    // The number is the bytes after "challenge rcon ", cut at the first NUL and trimmed; e.g.
    // "challenge rcon 12345\n" plus a NUL gives "12345".
    QByteArray number = datagram.mid(header.size() + challengeAnswer.size());
    if (const qsizetype end = number.indexOf('\0'); end >= 0)
        number.truncate(end);
    number = number.trimmed();
    bool ok = false;
    // The parse only checks that the text is an unsigned number; the text itself is returned, so
    // an empty or negative value gives nothing.
    number.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

QString rconRefusal(const QByteArray& password, const QString& command) {
    if (password.isEmpty())
        return QStringLiteral("No rcon password is set.");
    // rconCommand puts the password between double quotes, so a quote inside it would end it
    // early.
    if (password.contains('"') || hasControlCharacter(QString::fromUtf8(password)))
        return QStringLiteral("The rcon password holds a quote or a control character, which rcon cannot "
                              "carry; choose another in server.cfg.");
    if (command.trimmed().isEmpty())
        return QStringLiteral("The command is empty.");
    // Checked on the untyped-as-trimmed command, so "status\n" is refused even though trimming
    // would drop the newline that rconCommand adds itself.
    if (hasControlCharacter(command))
        return QStringLiteral("A command is one line of text; it was not sent.");
    return {};
}

QByteArray rconCommand(const QByteArray& challenge, const QByteArray& password, const QString& command) {
    // The command is trimmed here too, so leading and trailing spaces never reach the server.
    return header + "rcon " + challenge + " \"" + password + "\" " + command.trimmed().toUtf8() + '\n';
}

std::optional<QString> readRconText(const QByteArray& datagram) {
    // Needs the 4 header bytes plus the 'l' type byte at index 4; the text starts after it.
    if (datagram.size() < 5 || !datagram.startsWith(header) || datagram[4] != 'l')
        return std::nullopt;
    QByteArray text = datagram.mid(5);
    // Only one trailing NUL is dropped.
    if (text.endsWith('\0'))
        text.chop(1);
    return QString::fromUtf8(text);
}

RconVerdict rconVerdict(const QString& reply) {
    // Trimmed and matched by prefix, so whitespace around a refusal or text after it still gives
    // the verdict.
    const QString text = reply.trimmed();
    if (text.startsWith(QLatin1String("Bad rcon_password.")))
        return RconVerdict::BadPassword;
    if (text.startsWith(QLatin1String("You have been banned from this server.")))
        return RconVerdict::Banned;
    if (text.startsWith(QLatin1String("Bad challenge.")))
        return RconVerdict::BadChallenge;
    return RconVerdict::Reply;
}

} // namespace tw
