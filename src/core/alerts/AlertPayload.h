#pragma once

#include "core/alerts/Alert.h"

#include <QByteArray>
#include <QDateTime>

namespace tw {

// The body a webhook receives for `alert` about the server `server` ("host:27015"), as JSON:
// - chat (Discord and the like): {"content": "..."}: the server, the detail, and the output lines
//   in a code block, cut from the front to fit the chat's 2,000 characters;
// - plain: {"event", "server", "time" (ISO 8601, UTC), "detail", "lines"}.
QByteArray alertBody(const Alert& alert, const QString& server, const QDateTime& time, bool plainJson);

} // namespace tw
