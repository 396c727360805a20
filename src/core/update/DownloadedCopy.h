#pragma once

#include "core/files/ErrorControl.h"

#include <QByteArray>
#include <QString>

namespace tw {

// Where the fetched version file is kept: "TWVersion.txt" in the Half-Life folder.
QString downloadedCopyPath(const QString& halfLifePath);

// Replaces the kept copy with `bytes`, unchanged. Without a Half-Life folder nothing is written,
// since the path would lead to the root folder.
Outcome writeDownloadedCopy(const QString& halfLifePath, const QByteArray& bytes);

} // namespace tw
