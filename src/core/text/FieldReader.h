#pragma once

#include <QString>
#include <QStringList>

namespace tw {

// Splits text into fields the way every file of the launcher is read:
// - a field ends at a comma or at the end of a line (CR LF, LF or CR);
// - blanks at the start of a field are skipped; blanks at its end are kept;
// - a field that begins with a double quote runs to the next double quote and is taken
//   without the quotes, so it may hold commas; anything after the closing quote up to the
//   next comma or line end is ignored;
// - an empty line gives one empty field; a comma at the end of a line gives an empty field
//   after it; the end of the text after a final line break gives no extra field.
QStringList readFields(const QString& text);

} // namespace tw
