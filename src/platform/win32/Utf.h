#pragma once
// UTF-8 at the platform interface, UTF-16 towards Windows.

#include <optional>
#include <string>

namespace tw::platform::win32_backend {

// Nothing when `text` is not valid UTF-8: such bytes have no UTF-16 form, and passing a substitute
// on would start a program with arguments other than the ones asked for.
std::optional<std::wstring> wideFromUtf8(const std::string& text);

// A lone surrogate (a title cut in the middle of a pair) becomes U+FFFD.
std::string utf8FromWide(const std::wstring& text);

} // namespace tw::platform::win32_backend
