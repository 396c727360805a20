#pragma once

#include <QString>

namespace tw {

// Where the supervisor of a Half-Life folder keeps its lock and its control socket. Every program of
// the user names them alike, so the window, the headless program and the command line find each
// other.

// The user's private runtime folder (the platform's privateRuntimeFolder, with '/' separators);
// empty when it is refused.
QString runtimeFolder();

// The form of a Half-Life folder that names it: its canonical path when it exists (links resolved),
// otherwise its absolute path with "." and ".." taken out; compared without letter case on Windows.
QString halfLifeFolderKey(const QString& halfLifeFolder);

// 32 hexadecimal digits from the SHA-256 of the folder's key.
QString halfLifeFolderHash(const QString& halfLifeFolder);

// The lock file of the folder's supervisor in `runtime`; empty when `runtime` is.
QString folderLockPath(const QString& runtime, const QString& halfLifeFolder);

// The name the folder's supervisor listens on (for QLocalServer and QLocalSocket); empty when
// `runtime` is. Linux: the full path of a socket file in `runtime`. Windows: a pipe name, made from
// `runtime` as well, so that two users' pipes for one folder differ.
QString controlSocketName(const QString& runtime, const QString& halfLifeFolder);

// This system's part of the above (one file per system).
// The key form of a cleaned absolute path: unchanged, or case-folded where paths ignore case.
QString comparablePath(const QString& path);
// The socket name from the runtime folder and the folder's hash.
QString socketNameIn(const QString& runtime, const QString& folderHash);

} // namespace tw
