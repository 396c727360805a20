#include "core/text/TextFileFormat.h"

#include "core/text/TextFileEightBit.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tw {

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

// The text of `bytes` when they are UTF-8 that encodes back to exactly the same bytes.
std::optional<QString> strictUtf8(const QByteArray& bytes) {
    // a second byte order mark after the first is a character of the text, not a mark to drop
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decode(bytes);
    if (decode.hasError() || text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

LineEnd firstLineEnd(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return LineEnd::Lf;
        if (text[i] == u'\r')
            return i + 1 < text.size() && text[i + 1] == u'\n' ? LineEnd::CrLf : LineEnd::Cr;
    }
    return LineEnd::CrLf;
}

QString lineEndText(LineEnd end) {
    switch (end) {
    case LineEnd::Lf:
        return QStringLiteral("\n");
    case LineEnd::Cr:
        return QStringLiteral("\r");
    case LineEnd::CrLf:
        break;
    }
    return QStringLiteral("\r\n");
}

} // namespace

DecodedText decodeText(const QByteArray& bytes) {
    DecodedText decoded;
    const bool marked = bytes.startsWith(byteOrderMark);
    if (std::optional<QString> text = strictUtf8(marked ? bytes.mid(byteOrderMark.size()) : bytes)) {
        decoded.text = *text;
        decoded.format.encoding = marked ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
    } else {
        decoded.text = decodeEightBit(bytes);
        decoded.format.encoding = TextEncoding::EightBit;
    }
    decoded.format.lineEnd = firstLineEnd(decoded.text);
    return decoded;
}

std::variant<QByteArray, UnencodableCharacter> encodeLines(const QStringList& lines,
                                                           const TextFormat& format) {
    // one pass over the whole text, so no character is cut at a line boundary
    const QString end = lineEndText(format.lineEnd);
    QString text;
    for (const QString& line : lines)
        text += line + end;
    return encodeText(text, format.encoding);
}

std::variant<QByteArray, UnencodableCharacter> encodeText(const QString& text, TextEncoding encoding) {
    if (encoding == TextEncoding::EightBit) {
        char32_t unencodable = 0;
        if (std::optional<QByteArray> bytes = encodeEightBit(text, unencodable))
            return *bytes;
        return UnencodableCharacter{unencodable};
    }
    // half of a surrogate pair (a text box cut a pair at its maximum length) has no character to
    // refuse by name; it is stored the way Qt stores it in UTF-8, as it always was
    const QByteArray utf8 = text.toUtf8();
    return encoding == TextEncoding::Utf8WithBom ? byteOrderMark + utf8 : utf8;
}

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8WithBom:
        return QStringLiteral("UTF-8 with byte order mark");
    case TextEncoding::EightBit:
        return eightBitEncodingName();
    case TextEncoding::Utf8:
        break;
    }
    return QStringLiteral("UTF-8");
}

QString describeCharacter(char32_t character) {
    const bool printable = QChar::isPrint(character) && !QChar::isSurrogate(character);
    const QString shown = printable ? QString::fromUcs4(&character, 1) : QString();
    const QString code = QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    return printable ? QStringLiteral("\"%1\" (%2)").arg(shown, code) : code;
}

} // namespace tw
