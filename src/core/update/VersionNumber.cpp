#include "core/update/VersionNumber.h"

#include "core/text/FieldReader.h"

namespace tw {

std::optional<QString> versionText(const QString& fileText) {
    const QStringList fields = readFields(fileText);
    if (fields.isEmpty() || fields.first().isEmpty())
        return std::nullopt;
    return fields.first();
}

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

qsizetype skipDigits(const QString& text, qsizetype pos) {
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return pos;
}

qsizetype skipSign(const QString& text, qsizetype pos) {
    return pos < text.size() && (text[pos] == u'+' || text[pos] == u'-') ? pos + 1 : pos;
}

// The length of the decimal number (sign, digits, point, digits, exponent) at `start`; 0 when none.
qsizetype numberLength(const QString& text, qsizetype start) {
    const qsizetype afterSign = skipSign(text, start);
    const qsizetype afterWhole = skipDigits(text, afterSign);
    qsizetype end = afterWhole;
    if (end < text.size() && text[end] == u'.')
        end = skipDigits(text, end + 1);
    const bool hasDigits = afterWhole > afterSign || end > afterWhole + 1;
    if (!hasDigits)
        return 0;
    if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
        const qsizetype exponentDigits = skipSign(text, end + 1);
        const qsizetype exponentEnd = skipDigits(text, exponentDigits);
        if (exponentEnd > exponentDigits)
            end = exponentEnd;
    }
    return end - start;
}

} // namespace

double versionNumber(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    const qsizetype length = numberLength(text, start);
    if (length == 0)
        return 0;
    // QString's conversion ignores the system locale, so "1.5" means the same everywhere
    return text.mid(start, length).toDouble();
}

bool sameVersion(const QString& client, const QString& server) {
    return versionNumber(client) == versionNumber(server);
}

} // namespace tw
