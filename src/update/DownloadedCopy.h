#pragma once

#include "app/ErrorControl.h"

#include <QByteArray>
#include <QString>

namespace tw {

// Where the fetched version file is kept: "TWVersion.txt" in the Half-Life folder.
QString downloadedCopyPath(const QString& halfLifePath);

} // namespace tw
