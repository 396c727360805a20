#pragma once

#include "core/files/ErrorControl.h"
#include "core/files/TextFile.h"
#include "core/text/TextFileFormat.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace tw {

// The three lines that end every saved motd.txt: "*****", the maintainer line and `webAddress`.
QStringList motdTrailer(const QString& webAddress);

// Whether a line of motd.txt is one of the trailer lines, which reading drops:
// it equals "*****", or its characters 11 to 20 are "Maintained", or its first 11 characters
// equal the first 11 characters of `webAddress`. All comparisons are exact.
bool isTrailerLine(const QString& line, const QString& webAddress);

// The message lines of motd.txt text: each line taken whole (commas, quotes and leading blanks
// kept), trailer lines dropped. A final line break gives no extra line; an empty line is kept.
QStringList motdEntries(const QString& text, const QString& webAddress);

// Reads the message lines of the motd.txt at `path`; `format` receives how the file is stored and
// `stamp` what it held.
std::variant<QStringList, Failure> readMotd(const QString& path, const QString& webAddress,
                                            TextFormat* format = nullptr, FileStamp* stamp = nullptr);

// Replaces the motd.txt at `path` with `entries` followed by the trailer, stored in `format`, by the
// rules of writeTextFile and `checks`; a failure leaves the old file.
Outcome writeMotd(const QString& path, const QStringList& entries, const QString& webAddress,
                  const TextFormat& format = {}, const ReplaceChecks& checks = {});

} // namespace tw
