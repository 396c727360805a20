#include "servercfg/LenientNumber.h"

#include <QByteArray>

#include <cmath>
#include <string>

namespace tw {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The characters of `text` that form its leading number, blanks left out.
class NumberScanner {
public:
    explicit NumberScanner(QStringView text)
        : m_text(text)
    {
    }

    std::string scan()
    {
        if (peek() == u'-' || peek() == u'+')
            take();
        bool haveDigits = takeDigits();
        if (peek() == u'.') {
            take();
            haveDigits = takeDigits() || haveDigits;
        }
        if (!haveDigits)
            return {};
        if (peek() == u'e' || peek() == u'E')
            takeExponent();
        return m_number;
    }

private:
    QChar peek()
    {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
        return m_pos < m_text.size() ? m_text[m_pos] : QChar();
    }
    void take()
    {
        m_number += static_cast<char>(m_text[m_pos].unicode());
        ++m_pos;
    }
    bool takeDigits()
    {
        bool any = false;
        while (isDigit(peek())) {
            take();
            any = true;
        }
        return any;
    }
    // An exponent counts only when digits follow its letter (and sign).
    void takeExponent()
    {
        const std::string before = m_number;
        const qsizetype restart = m_pos;
        take();
        if (peek() == u'-' || peek() == u'+')
            take();
        if (!takeDigits()) {
            m_number = before;
            m_pos = restart;
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    std::string m_number;
};

} // namespace

double leadingNumber(QStringView text)
{
    const std::string number = NumberScanner(text).scan();
    if (number.empty())
        return 0;
    // always the C locale; infinity on overflow, 0 on underflow
    return QByteArray::fromStdString(number).toDouble();
}

std::optional<int> wholeNumber16(QStringView text)
{
    // the default rounding mode sends halves to the even neighbour
    const double whole = std::nearbyint(leadingNumber(text));
    if (!(whole >= -32768.0 && whole <= 32767.0))
        return std::nullopt;
    return static_cast<int>(whole);
}

} // namespace tw
