// UTF-8 and UTF-16, the host's text and the device's text.
#pragma once

#include <string>
#include <string_view>

namespace device::detail {

// An unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(const char16_t* text, std::size_t count);
// Each malformed sequence becomes one U+FFFD.
std::u16string utf8_to_utf16(const char* text, std::size_t count);
std::string to_utf8(std::u16string_view text);
std::u16string to_utf16(std::string_view text);

} // namespace device::detail
