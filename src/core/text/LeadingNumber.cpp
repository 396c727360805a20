/*
 * Reads the number at the start of a text with one scanner per call: the constructor skips the
 * leading blanks, then scan() takes a sign, whole digits and, for a decimal shape, a point, a
 * fraction and an exponent, copying each character it takes into the result. Every look ahead goes
 * through peek(), so with blanksInside the blanks between characters are passed over and never
 * copied.
 */
#include "core/text/LeadingNumber.h"

namespace tw {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

class NumberScanner {
public:
    NumberScanner(QStringView text, NumberShape shape)
        : m_text(text)
        , m_shape(shape) {
        skipBlanks();
    }

    QString scan() {
        if (peek() == u'-' || peek() == u'+')
            take();
        bool haveDigits = takeDigits();
        if (m_shape.decimal && peek() == u'.') {
            take();
            // A point counts when digits stand on either side of it: "5." and ".5" both give a
            // number, while "." or "-." alone gives an empty text.
            haveDigits = takeDigits() || haveDigits;
        }
        if (!haveDigits)
            return {};
        if (m_shape.decimal && (peek() == u'e' || peek() == u'E'))
            takeExponent();
        return m_number;
    }

private:
    bool isBlank(QChar c) const { return m_shape.anyWhiteSpace ? c.isSpace() : c == u' ' || c == u'\t'; }
    void skipBlanks() {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
    }
    QChar peek() {
        if (m_shape.blanksInside)
            skipBlanks();
        return m_pos < m_text.size() ? m_text[m_pos] : QChar();
    }
    void take() {
        m_number += m_text[m_pos];
        ++m_pos;
    }
    bool takeDigits() {
        bool any = false;
        while (isDigit(peek())) {
            take();
            any = true;
        }
        return any;
    }
    // An exponent counts only when digits follow its letter (and sign).
    void takeExponent() {
        // The length and position are kept so that an e without digits, as in "3e" or "3e+", is
        // taken back and the number ends before the letter.
        const qsizetype before = m_number.size();
        const qsizetype restart = m_pos;
        take();
        if (peek() == u'-' || peek() == u'+')
            take();
        if (!takeDigits()) {
            m_number.truncate(before);
            m_pos = restart;
        }
    }

    QStringView m_text;
    NumberShape m_shape;
    qsizetype m_pos = 0;
    QString m_number;
};

} // namespace

QString leadingNumberText(QStringView text, NumberShape shape) {
    return NumberScanner(text, shape).scan();
}

} // namespace tw
