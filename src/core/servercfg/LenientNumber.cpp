#include "core/servercfg/LenientNumber.h"

#include "core/text/LeadingNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace tw {

namespace {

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
    // blanks anywhere in the number are passed over, as the server.cfg fields have always been read
    std::string number = leadingNumberText(text, {.decimal = true, .blanksInside = true}).toStdString();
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
