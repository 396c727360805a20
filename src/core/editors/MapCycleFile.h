#pragma once

#include "core/files/ErrorControl.h"
#include "core/files/TextFile.h"
#include "core/text/TextFileFormat.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace tw {

// The map names of mapcycle.txt text. The file is read by fields, so a line holding names
// separated by commas gives several names and a quoted name loses its quotes.
QStringList mapCycleNames(const QString& text);

// Reads the map names of the mapcycle.txt at `path`; `format` receives how the file is stored and
// `stamp` what it held.
std::variant<QStringList, Failure> readMapCycle(const QString& path, TextFormat* format = nullptr,
                                                FileStamp* stamp = nullptr);

// Replaces the mapcycle.txt at `path` with one name per line, stored in `format`, by the rules of
// writeTextFile and `checks`; a failure leaves the old file.
Outcome writeMapCycle(const QString& path, const QStringList& names, const TextFormat& format = {},
                      const ReplaceChecks& checks = {});

// The map name of a map file: its file name up to, not including, the first dot.
QString mapNameOfFile(const QString& fileName);

} // namespace tw
