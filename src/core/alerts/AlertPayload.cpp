/*
 * Builds the JSON body a webhook receives, either as a plain event object or as one chat "content"
 * string. For chat, the server and detail form a head that is never dropped, and the room left
 * under the character limit is filled with the newest output lines inside a code fence, older
 * lines dropped first.
 */
#include "core/alerts/AlertPayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tw {

namespace {

constexpr qsizetype chatLimit = 2000;

QString chatText(const Alert& alert, const QString& server) {
    const QString head = QStringLiteral("%1: %2").arg(server, alert.detail);
    if (alert.lines.isEmpty())
        return head.left(chatLimit);
    const QString fenceOpen = QStringLiteral("\n```\n"), fenceClose = QStringLiteral("\n```");
    // Room for output lines once the head and both fences are counted: a 30-character head leaves
    // 2000 - 30 - 5 - 4 = 1961.
    const qsizetype room = chatLimit - head.size() - fenceOpen.size() - fenceClose.size();
    QStringList kept;
    qsizetype used = 0;
    // Walks back from the newest line, counting each line's length plus one for its newline; the
    // first line that does not fit ends the walk, so the kept lines are an unbroken newest tail in
    // their original order.
    for (qsizetype i = alert.lines.size() - 1; i >= 0; --i) {
        // a fence inside a line would end the block early
        const QString line = QString(alert.lines[i]).replace(QStringLiteral("```"), QStringLiteral("'''"));
        if (used + line.size() + 1 > room)
            break;
        used += line.size() + 1;
        kept.prepend(line);
    }
    // Even the newest line did not fit, or the head left no room: only the head goes, with no
    // empty code block.
    if (kept.isEmpty())
        return head.left(chatLimit);
    return head + fenceOpen + kept.join(u'\n') + fenceClose;
}

} // namespace

QByteArray alertBody(const Alert& alert, const QString& server, const QDateTime& time, bool plainJson) {
    QJsonObject body;
    if (plainJson) {
        body.insert(QStringLiteral("event"), alertKindName(alert.kind));
        body.insert(QStringLiteral("server"), server);
        // Converted to UTC first, so the ISO text is the same whatever the machine's time zone.
        body.insert(QStringLiteral("time"), time.toUTC().toString(Qt::ISODate));
        body.insert(QStringLiteral("detail"), alert.detail);
        body.insert(QStringLiteral("lines"), QJsonArray::fromStringList(alert.lines));
    } else {
        body.insert(QStringLiteral("content"), chatText(alert, server));
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace tw
