// Code-page conversion of arbitrary input: sizes asked agree with sizes written, and text that
// goes through UTF-8 comes back unit for unit (an unpaired surrogate as U+FFFD).
#include <device/text.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::u16string widen(UINT code_page, const char* bytes, int count)
{
    int needed = MultiByteToWideChar(code_page, 0, bytes, count, nullptr, 0);
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    if (needed > 0)
        check(MultiByteToWideChar(code_page, 0, bytes, count, out.data(), needed) == needed);
    return out;
}

std::string narrow(UINT code_page, const char16_t* wide, int count)
{
    int needed = WideCharToMultiByte(code_page, 0, wide, count, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(needed), '\0');
    if (needed > 0)
        check(WideCharToMultiByte(code_page, 0, wide, count, out.data(), needed, nullptr, nullptr) == needed);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    auto const* bytes = reinterpret_cast<const char*>(data);
    int count = static_cast<int>(size);

    // Bytes as UTF-8 and as Windows-1252.
    auto from_utf8 = widen(CP_UTF8, bytes, count);
    check(!from_utf8.empty());
    auto from_ansi = widen(CP_ACP, bytes, count);
    check(from_ansi.size() == size);
    check(narrow(CP_ACP, from_ansi.data(), static_cast<int>(from_ansi.size())) == std::string(bytes, size));

    // Bytes as UTF-16 units through UTF-8 and back.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    if (units.empty())
        return 0;
    auto utf8 = narrow(CP_UTF8, units.data(), static_cast<int>(units.size()));
    auto back = widen(CP_UTF8, utf8.data(), static_cast<int>(utf8.size()));
    std::u16string expected;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char16_t c = units[i];
        bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            expected += c;
            expected += units[++i];
        } else {
            expected += (c >= 0xD800 && c <= 0xDFFF) ? u'\xFFFD' : c;
        }
    }
    check(back == expected);
    return 0;
}
