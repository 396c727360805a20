#pragma once

#include "core/files/ErrorControl.h"
#include "core/files/TextFile.h"
#include "core/servercfg/ServerVariableTable.h"
#include "core/text/TextFileFormat.h"

#include <QStringList>

namespace tw {

// The 45 lines of server.cfg for `values`, in table order. A missing text counts as empty and a
// missing number as 0. Line breaks typed into a text cannot be carried by a one-line value, so
// CR and LF are left out of every written text.
QStringList renderServerCfg(const FieldValues& values);

// Replaces server.cfg at `path` with `lines`, stored in `format`, through the atomic writer. An
// existing file that is not in the launcher's format (its first line differs) is first copied byte
// for byte to `path` + ".bak"; when that copy fails, the old file is left as it is and the failure
// returned. `stamp` (when given) is what the file held when it was read: a file that holds
// something else is treated as `whenChanged` says, and after a write `stamp` is what it holds now.
Outcome writeServerCfgFile(const QString& path, const QStringList& lines, const TextFormat& format = {},
                           FileStamp* stamp = nullptr, ChangedOnDisk whenChanged = ChangedOnDisk::Refuse);

} // namespace tw
