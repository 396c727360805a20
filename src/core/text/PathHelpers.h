#pragma once

#include <QString>

namespace tw {

// `path` with one trailing separator added when it has none; an empty path stays empty.
QString AddBackslash(const QString& path);

// The text before its first NUL character, or the whole text when it has none.
QString StripNull(const QString& text);

// The full path of the first file named `fileName` in `startFolder` or below it, or an empty string.
// Depth first: the folder itself before its subfolders, subfolders in the order the file system
// lists them. Symbolic links to folders are not followed (no loops); unreadable folders are skipped.
QString FindFile(const QString& fileName, const QString& startFolder);

// HalfLifePath + "/" + ModFolder + "/" + name: where the server's files live.
QString modPath(const QString& halfLifePath, const QString& modFolder, const QString& name);

} // namespace tw
