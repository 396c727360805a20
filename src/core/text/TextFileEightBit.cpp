/*
 * Converts between text and the system's eight-bit code page. For Windows-1252 the bytes are
 * mapped by hand through the table for 0x80 to 0x9F, and every other byte is the character of the
 * same number. For any other code page, Qt's System converter does the work. Encoding gives
 * nothing and reports the first character it cannot write, so a caller can refuse to write instead
 * of losing text.
 */
#include "core/text/TextFileEightBit.h"

#include "platform/Files.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace tw {

namespace {

constexpr unsigned windows1252 = 1252;

// Windows-1252 bytes 0x80 to 0x9F; the unassigned ones keep their own number.
constexpr std::array<char16_t, 32> upperControlRange{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool systemIsWindows1252() {
    // The code page is asked for once and then kept for the rest of the run.
    static const bool is1252 = platform::eightBitCodePage() == windows1252;
    return is1252;
}

std::optional<char> windows1252Byte(char16_t c) {
    // Characters below 0x80 and from 0xA0 to 0xFF are their own byte; any other character is
    // searched for in the table, where index i stands for byte 0x80 + i, and one that is not found
    // cannot be written.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < upperControlRange.size(); ++i) {
        if (upperControlRange[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

// The whole character at `i`: a surrogate pair counts as one.
char32_t characterAt(const QString& text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

std::optional<QByteArray> encodeWindows1252(const QString& text, char32_t& unencodable) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each UTF-16 unit is checked alone, so a surrogate half never matches, and the whole pair
        // is reported through characterAt.
        const std::optional<char> byte = windows1252Byte(text[i].unicode());
        if (!byte) {
            unencodable = characterAt(text, i);
            return std::nullopt;
        }
        bytes.append(*byte);
    }
    return bytes;
}

QString decodeSystem(const QByteArray& bytes) {
    QStringDecoder decode(QStringConverter::System, QStringConverter::Flag::Stateless);
    return decode(bytes);
}

QByteArray encodeSystem(const QString& text) {
    QStringEncoder encode(QStringConverter::System, QStringConverter::Flag::Stateless);
    return encode(text);
}

// The system code page replaces what it cannot hold; a character that does not come back is refused.
std::optional<QByteArray> encodeSystemCodePage(const QString& text, char32_t& unencodable) {
    QByteArray bytes = encodeSystem(text);
    // The whole text is tried first; only when it does not come back unchanged is it walked
    // character by character to find the one that fails.
    if (decodeSystem(bytes) == text)
        return bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QString one = QString::fromUcs4(std::array{characterAt(text, i)}.data(), 1);
        if (decodeSystem(encodeSystem(one)) != one) {
            unencodable = characterAt(text, i);
            return std::nullopt;
        }
        // Steps over the low half when the character was a surrogate pair two units long.
        i += one.size() - 1;
    }
    return bytes;
}

} // namespace

QString decodeEightBit(const QByteArray& bytes) {
    if (!systemIsWindows1252())
        return decodeSystem(bytes);
    // Each byte becomes exactly one UTF-16 unit, so the text has the byte count as its length and
    // nothing is replaced.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? upperControlRange[byte - 0x80] : char16_t(byte));
    }
    return text;
}

std::optional<QByteArray> encodeEightBit(const QString& text, char32_t& unencodable) {
    return systemIsWindows1252() ? encodeWindows1252(text, unencodable)
                                 : encodeSystemCodePage(text, unencodable);
}

QString eightBitEncodingName() {
    const unsigned codePage = platform::eightBitCodePage();
    return codePage == windows1252 ? QStringLiteral("Windows-1252")
                                   : QStringLiteral("code page %1").arg(codePage);
}

} // namespace tw
