/*
 * Converts between UTF-8 and UTF-16 with two Win32 calls each: the first, given no buffer, returns
 * the length needed, and the second fills a string of exactly that length.
 */
#include "platform/win32/Utf.h"

#include <climits>
#include <windows.h>

namespace tw::platform::win32_backend {

std::optional<std::wstring> wideFromUtf8(const std::string& text) {
    if (text.empty())
        return std::wstring();
    // The Win32 conversion functions take an int length, so longer text is refused rather than
    // cut.
    if (text.size() > INT_MAX)
        return std::nullopt;
    const int inLength = static_cast<int>(text.size());
    // MB_ERR_INVALID_CHARS makes invalid UTF-8 fail with 0 instead of passing on a substitute.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), inLength, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), inLength, wide.data(), length) !=
        length)
        return std::nullopt;
    return wide;
}

std::string utf8FromWide(const std::wstring& text) {
    // An empty result stands both for empty input and for text too long to pass as an int.
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int inLength = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), inLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

} // namespace tw::platform::win32_backend
