#include <foundation/text/append.h>
#include <foundation/text/convert.h>
#include <foundation/text/number.h>

std::u16string& operator<<(std::u16string& out, char16_t const* text)
{
    auto range = wide_text_range(text);
    out.append(range.begin(), range.end());
    return out;
}

std::u16string& operator<<(std::u16string& out, std::u16string const& text)
{
    out += text;
    return out;
}

std::u16string& operator<<(std::u16string& out, char const* text)
{
    auto range = narrow_text_range(text);
    std::u16string wide;
    to_wide(range.first, range.length, wide);
    out += wide;
    return out;
}

std::u16string& operator<<(std::u16string& out, int value)
{
    out += format_int(value);
    return out;
}

std::u16string& operator<<(std::u16string& out, std::int64_t value)
{
    out += format_int64(value);
    return out;
}

std::string& operator<<(std::string& out, int value)
{
    out += format_int_narrow(value);
    return out;
}

std::string& operator<<(std::string& out, double value)
{
    out += format_double_narrow(value);
    return out;
}

std::string& operator<<(std::string& out, char16_t const* text)
{
    auto range = wide_text_range(text);
    std::string narrow;
    if (to_narrow(range.first, range.length, narrow))
        out += narrow;
    return out;
}

std::string& operator<<(std::string& out, std::u16string const& text)
{
    return out << text.c_str();
}
