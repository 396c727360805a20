#pragma once

#include "app/ErrorControl.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace tw {

// The map names of mapcycle.txt text. The file is read by fields, so a line holding names
// separated by commas gives several names and a quoted name loses its quotes.
QStringList mapCycleNames(const QString& text);

// Reads the map names of the mapcycle.txt at `path`.
std::variant<QStringList, Failure> readMapCycle(const QString& path);

// Replaces the mapcycle.txt at `path` with one name per line; a failure leaves the old file.
Outcome writeMapCycle(const QString& path, const QStringList& names);

// The map name of a map file: its file name up to, not including, the first dot.
QString mapNameOfFile(const QString& fileName);

} // namespace tw
