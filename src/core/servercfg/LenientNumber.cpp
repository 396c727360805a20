#include "core/servercfg/LenientNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace tw {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The characters of `text` that form its leading number, blanks left out.
class NumberScanner {
public:
    explicit NumberScanner(QStringView text)
        : m_text(text) {}

    std::string scan() {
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
    QChar peek() {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
        return m_pos < m_text.size() ? m_text[m_pos] : QChar();
    }
    void take() {
        m_number += static_cast<char>(m_text[m_pos].unicode());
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

// For a number beyond the range of a double: whether it is too large (rather than too small),
// judged by the power of ten of its first significant digit plus its exponent.
bool tooLarge(const std::string& unsignedNumber) {
    const std::size_t exponentAt = unsignedNumber.find_first_of("eE");
    const std::string mantissa = unsignedNumber.substr(0, exponentAt);
    const long long exponent = exponentAt == std::string::npos
                                   ? 0
                                   : std::strtoll(unsignedNumber.c_str() + exponentAt + 1, nullptr, 10);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    const auto power =
        first < point ? static_cast<long long>(point - first - 1) : -static_cast<long long>(first - point);
    return exponent >= -power;
}

} // namespace

double leadingNumber(QStringView text) {
    std::string number = NumberScanner(text).scan();
    if (number.empty())
        return 0;
    const bool negative = number.front() == '-';
    if (number.front() == '-' || number.front() == '+')
        number.erase(0, 1);
    double value = 0; // from_chars reads the C form whatever the locale
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec ==
        std::errc::result_out_of_range)
        value = tooLarge(number) ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

std::optional<int> wholeNumber16(QStringView text) {
    // the default rounding mode sends halves to the even neighbour
    const double whole = std::nearbyint(leadingNumber(text));
    if (!(whole >= -32768.0 && whole <= 32767.0))
        return std::nullopt;
    return static_cast<int>(whole);
}

} // namespace tw
