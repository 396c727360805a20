#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>

namespace tw {

// How a text file's characters are stored.
enum class TextEncoding {
    Utf8,
    Utf8WithBom,
    EightBit, // Windows-1252, or the ANSI code page on Windows
};

// How its lines end.
enum class LineEnd { CrLf, Lf, Cr };

// Everything needed to write a file back the way it was read. The default is what the launcher
// writes for a new file: UTF-8, lines ended by CR LF.
struct TextFormat {
    TextEncoding encoding = TextEncoding::Utf8;
    LineEnd lineEnd = LineEnd::CrLf;

    bool operator==(const TextFormat&) const = default;
};

struct DecodedText {
    QString text;
    TextFormat format;
};

// The one rule for reading a text file: valid UTF-8 (with or without a byte order mark) is UTF-8,
// anything else is 8-bit text. The line end is the file's first one (CR LF when it has none).
// Every byte sequence decodes, and encoding the text again in the same format gives the same bytes.
DecodedText decodeText(const QByteArray& bytes);

// A character that the chosen encoding cannot hold.
struct UnencodableCharacter {
    char32_t character;
};

// `text` stored in `encoding`; nothing but the character when one of them cannot be stored.
std::variant<QByteArray, UnencodableCharacter> encodeText(const QString& text, TextEncoding encoding);

// `lines` in `format`, each followed by the format's line end.
std::variant<QByteArray, UnencodableCharacter> encodeLines(const QStringList& lines,
                                                           const TextFormat& format);

// "UTF-8", "UTF-8 with byte order mark", "Windows-1252" (or the system's code page).
QString encodingName(TextEncoding encoding);

// A character as an operator reads it in a message: "é" (U+00E9).
QString describeCharacter(char32_t character);

} // namespace tw
