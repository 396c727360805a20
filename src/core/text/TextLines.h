#pragma once

#include <QString>
#include <QStringList>

namespace tw {

// The lines of `text`, split at CR LF, LF or CR; a break at the very end adds no empty line.
QStringList splitLines(const QString& text);

} // namespace tw
