#pragma once

#include "core/files/ErrorControl.h"
#include "core/text/TextFileFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>

namespace tw {

// No file the launcher reads is anywhere near this size; a larger one is refused unread.
inline constexpr qint64 largestReadableFile = 16 * 1024 * 1024;

// Reads a whole file. Fails with FileNotFound when it does not exist, and CannotOpen when it cannot
// be read or is larger than largestReadableFile (the detail names the file).
std::variant<QByteArray, Failure> readFileBytes(const QString& path);

// Reads a whole text file, decoded by the rule of decodeText; `format` receives how it was stored,
// so that writeTextFile can store it the same way.
std::variant<QString, Failure> readTextFile(const QString& path, TextFormat* format = nullptr);

// Replaces a text file whole: `lines` in `format` (by default UTF-8 with CR LF). The lines go to a
// temporary file in the same folder, which is flushed to disk and renamed over the old one, so a
// failure at any point leaves the old file as it was. A read-only file is refused, not replaced,
// and so is text with a character the format cannot store (the detail names it and the file).
Outcome writeTextFile(const QString& path, const QStringList& lines, const TextFormat& format = {});

// Replaces a file whole with exactly `bytes`, the same way: old file intact on any failure. The new
// file keeps the old one's permission bits (and, for an administrator, its owner and group), and
// the folder is synced after the rename, so the save survives a power cut.
Outcome writeFileBytes(const QString& path, const QByteArray& bytes);

} // namespace tw
