#pragma once

#include "core/files/ErrorControl.h"
#include "core/text/TextLines.h" // the reader takes the lines of a file

#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

namespace tw {

// A value the reader found for a field, by its key: a text, or a number for a switch (0 off, 1 on,
// 2 grayed) or for the chase-camera mode's position (-1 none).
struct FieldUpdate {
    QString field;
    std::variant<QString, int> value;
};

struct ServerCfgReading {
    std::vector<FieldUpdate> updates; // in file order; after a failure, those found before it
    Outcome failure;                  // why the reading ended early, naming the line
};

// Walks the server variable table over the lines of a server.cfg, one line per table row.
// A first line other than the launcher's gives no updates and no failure (the file is left
// alone). Lines 1 to 38 are required; the file may end after any later line. A line's value is
// what follows its first blank (blanks at the start of a line are skipped first), so commas,
// quotes and blanks inside a value read back as written.
ServerCfgReading parseServerCfg(const QStringList& lines);

} // namespace tw
