#pragma once

#include "app/ErrorControl.h"

#include <QByteArray>
#include <QString>

namespace tw {

// Where the fetched version file is kept: "TWVersion.txt" in the Half-Life folder.
QString downloadedCopyPath(const QString& halfLifePath);

// Replaces `path` with exactly `bytes`. The bytes go to a temporary file in the same folder that is
// renamed over the old file, so a failure leaves the old file as it was. A read-only file is refused.
Outcome writeBytesFile(const QString& path, const QByteArray& bytes);

} // namespace tw
