#pragma once

#include "core/files/ErrorControl.h"

#include <QString>
#include <QStringList>
#include <functional>

class QListWidget;

namespace tw {

class Form1;

// Small steps the map cycle and MOTD editors share over their widgets.

// The row of the selected entry, or -1 when nothing is selected.
int selectedRow(const QListWidget& list);

// The texts of all entries, first to last.
QStringList entryTexts(const QListWidget& list);

// The path of the file `name` in the mod folder of the current Half-Life folder.
QString modFile(Form1& form, const QString& name);

// Writes the mod folder's file `name` through `write` and reports a failure with the file named.
// Without a Half-Life folder nothing is written, since the path would lead to the root folder.
// True when the file was written.
bool saveModFile(Form1& form, const QString& name, const std::function<Outcome(const QString& path)>& write);

// Shows the error report box for a failed step on `path`, naming the file.
void reportFileFailure(Form1& form, const QString& path, const Failure& failure);

} // namespace tw
