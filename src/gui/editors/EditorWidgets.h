#pragma once

#include "core/files/ErrorControl.h"
#include "core/files/TextFile.h"

#include <QString>
#include <QStringList>
#include <functional>

class QListWidget;

namespace tw {

class LauncherSession;
class WindowMessages;

// Small steps the map cycle and MOTD editors share over their widgets.

// The row of the selected entry, or -1 when nothing is selected.
int selectedRow(const QListWidget& list);

// The texts of all entries, first to last.
QStringList entryTexts(const QListWidget& list);

// Writes the mod folder's file `name` through `write`, which passes `checks` on to the writer, and
// reports a failure with the file named. Without a Half-Life folder nothing is written, since the
// path would lead to the root folder. `stamp` is what the file held when the editor read it or last
// wrote it; a file that holds something else now is replaced only when the operator agrees (the
// file as it is kept as name.bak), and otherwise left as it is. After a write `stamp` is what the
// file holds. True when the file was written.
bool saveModFile(const LauncherSession& session, const WindowMessages& messages, const QString& name,
                 FileStamp& stamp,
                 const std::function<Outcome(const QString& path, const ReplaceChecks& checks)>& write);

} // namespace tw
