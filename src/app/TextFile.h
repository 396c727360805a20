#pragma once

#include "app/ErrorControl.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace tw {

// Reads a whole text file in the system's 8-bit code page.
// Fails with FileNotFound when it does not exist and CannotOpen when it cannot be read.
std::variant<QString, Failure> readTextFile(const QString& path);

// Replaces a text file whole: each line in the system's code page followed by CR LF.
// The lines go to a temporary file in the same folder, which is flushed to disk and renamed
// over the old file, so a failure at any point leaves the old file as it was.
// A read-only file is refused, not replaced.
Outcome writeTextFile(const QString& path, const QStringList& lines);

// Replaces a file whole with exactly `bytes`, the same way: old file intact on any failure.
Outcome writeFileBytes(const QString& path, const QByteArray& bytes);

} // namespace tw
