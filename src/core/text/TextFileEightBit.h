#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tw {

// 8-bit text: Windows-1252, or on Windows the system's ANSI code page. In Windows-1252 every byte
// has a character (the five unassigned ones stand for the control characters of the same number),
// so any file decodes and encodes back to the same bytes.
QString decodeEightBit(const QByteArray& bytes);

// The bytes of `text`, or nothing when a character has no byte; `unencodable` then receives it.
std::optional<QByteArray> encodeEightBit(const QString& text, char32_t& unencodable);

// "Windows-1252", or "code page N" for another system code page.
QString eightBitEncodingName();

} // namespace tw
