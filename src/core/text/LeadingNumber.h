#pragma once

#include <QString>
#include <QStringView>

namespace tw {

// Which numbers a text may start with, and which blanks are passed over while reading one.
struct NumberShape {
    bool decimal = true;        // a point with a fraction and an exponent may follow the whole digits
    bool blanksInside = false;  // blanks are passed over between the characters too, not only before
    bool anyWhiteSpace = false; // every white-space character is a blank, not only space and tab
};

// The characters of the number at the start of `text`, blanks left out: an optional sign, digits
// and, for a decimal shape, a point with more digits and an exponent (e or E, an optional sign and
// digits; a letter without digits after it ends the number before it). Empty when the text starts
// with no digit, a sign or a point alone being no number.
QString leadingNumberText(QStringView text, NumberShape shape);

} // namespace tw
