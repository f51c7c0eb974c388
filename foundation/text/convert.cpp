#include <foundation/text/convert.h>
#include <foundation/text/number.h>

#include <device/text.h>

#include <climits>
#include <cstring>
#include <vector>

TextRange<char> narrow_text_range(char const* text)
{
    if (!text)
        return {};
    return { text, std::strlen(text) };
}

TextRange<char16_t> wide_text_range(char16_t const* text)
{
    if (!text)
        return {};
    return { text, std::char_traits<char16_t>::length(text) };
}

bool to_wide(char const* bytes, std::size_t count, std::u16string& out)
{
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Sign extension, not a code page: 0xE9 becomes U+FFE9.
        auto extended = static_cast<std::int16_t>(static_cast<signed char>(bytes[i]));
        out[i] = static_cast<char16_t>(extended);
    }
    return true;
}

bool to_narrow(char16_t const* wide, std::size_t count, std::string& out)
{
    if (count == 0) {
        out.clear();
        return true;
    }
    if (count > static_cast<std::size_t>(INT_MAX))
        return false;
    int const units = static_cast<int>(count);
    int const needed = WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, wide, units, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return false;
    std::vector<char> buffer(static_cast<std::size_t>(needed), '\0');
    int const written = WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, wide, units, buffer.data(), needed, nullptr, nullptr);
    if (written <= 0 || written > needed)
        return false;
    out.assign(buffer.data(), static_cast<std::size_t>(written));
    return true;
}

char const* assign_wide(std::u16string& out, char const* first, char const* last)
{
    to_wide(first, static_cast<std::size_t>(last - first), out);
    return last;
}

char16_t const* assign_narrow(std::string& out, char16_t const* first, char16_t const* last)
{
    if (!to_narrow(first, static_cast<std::size_t>(last - first), out))
        return nullptr;
    return last;
}

char16_t const* assign_wide_range(std::u16string& out, char16_t const* first, char16_t const* last)
{
    out.assign(first, last);
    return last;
}

char const* assign_narrow_range(std::string& out, char const* first, char const* last)
{
    out.assign(first, last);
    return last;
}

bool convert(char const* text, std::u16string& out)
{
    auto range = narrow_text_range(text);
    return to_wide(range.first, range.length, out);
}

bool convert(char16_t const* text, std::u16string& out)
{
    auto range = wide_text_range(text);
    assign_wide_range(out, range.begin(), range.end());
    return true;
}

bool convert(int value, std::u16string& out)
{
    out = format_int(value);
    return true;
}

bool convert(std::int64_t value, std::u16string& out)
{
    out = format_int64(value);
    return true;
}

bool convert(std::u16string const& text, std::u16string& out)
{
    out = text;
    return true;
}

bool convert(std::u16string const& text, int& out)
{
    char16_t const* first = text.data();
    return parse_int(first, first + text.size(), out) != nullptr;
}

bool convert(std::u16string const& text, std::uint64_t& out)
{
    char16_t const* first = text.data();
    std::int64_t value = 0;
    if (!parse_int64(first, first + text.size(), value))
        return false;
    out = static_cast<std::uint64_t>(value);
    return true;
}
