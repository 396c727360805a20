#pragma once

#include <QString>
#include <optional>

namespace tw {

// The version a version file holds: its first field, read with the launcher's field rules.
// Nothing when the file has no field or its first field is empty.
std::optional<QString> versionText(const QString& fileText);

// The value of the number at the start of `text` (leading blanks skipped), or 0 when the text
// does not start with a number. "1.50" and "1.5" have the same value; "beta" is 0.
double versionNumber(const QString& text);

// True when both texts start with the same number.
bool sameVersion(const QString& client, const QString& server);

} // namespace tw
