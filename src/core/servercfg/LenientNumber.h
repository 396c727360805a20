#pragma once

#include <QStringView>
#include <optional>

namespace tw {

// The number at the start of `text`, read leniently: blanks anywhere are ignored, reading stops
// at the first character that cannot continue a number (sign, digits, one decimal point, an
// exponent), and a text without a leading number gives 0. Too large for a double gives infinity.
double leadingNumber(QStringView text);

// leadingNumber(text) rounded to a whole number, halves to the even neighbour; empty when the
// result does not fit a 16-bit whole number (-32768..32767).
std::optional<int> wholeNumber16(QStringView text);

} // namespace tw
