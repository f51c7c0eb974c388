#include <foundation/text/number.h>

#include <array>
#include <charconv>
#include <cmath>

namespace {

// "%d" of a value given as its sign and magnitude; 20 digits hold any 64-bit magnitude.
std::string decimal_text(bool negative, std::uint64_t magnitude)
{
    std::array<char, 24> buffer;
    char* end = buffer.data() + buffer.size();
    char* p = end;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--p = '-';
    return std::string(p, end);
}

std::string signed_text(std::int64_t value)
{
    // The magnitude in unsigned arithmetic, so the most negative value has one too.
    auto magnitude = static_cast<std::uint64_t>(value);
    if (value < 0)
        magnitude = 0 - magnitude;
    return decimal_text(value < 0, magnitude);
}

std::u16string widen_ascii(std::string const& text)
{
    return std::u16string(text.begin(), text.end());
}

// Optional spaces and sign. Null when the range holds no more after them; negative tells the sign.
char16_t const* parse_sign(char16_t const* first, char16_t const* last, bool& negative)
{
    if (first == last)
        return nullptr;
    first = skip_spaces(first, last);
    if (first == last)
        return nullptr;
    negative = false;
    if (*first == u'-' || *first == u'+') {
        negative = *first == u'-';
        ++first;
        if (first == last)
            return nullptr;
    }
    return first;
}

// Digits accumulated in unsigned arithmetic, wrapping like the signed type of the same width.
template<typename Signed>
char16_t const* parse_integer(char16_t const* first, char16_t const* last, Signed& out)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    bool negative = false;
    first = parse_sign(first, last, negative);
    if (!first)
        return nullptr;
    char16_t const* digits = first;
    Unsigned value = 0;
    for (; first != last && is_digit(*first); ++first)
        value = static_cast<Unsigned>(value * 10u + static_cast<Unsigned>(*first - u'0'));
    if (negative)
        value = static_cast<Unsigned>(0u - value);
    out = static_cast<Signed>(value);
    return first == digits ? nullptr : first;
}

} // namespace

std::string format_int_narrow(int value)
{
    return signed_text(value);
}

std::u16string format_int(int value)
{
    return widen_ascii(signed_text(value));
}

std::u16string format_int64(std::int64_t value)
{
    return widen_ascii(signed_text(value));
}

std::string format_double_narrow(double value)
{
    // Room for the longest "%f" text there is: 309 integer digits, the point, six decimals and
    // the sign. to_chars is exact and independent of the C locale.
    std::array<char, 330> buffer;
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer.data(), result.ptr);
}

std::u16string format_double(double value)
{
    return widen_ascii(format_double_narrow(value));
}

bool is_space(char16_t c)
{
    switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool is_digit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

char16_t const* skip_spaces(char16_t const* first, char16_t const* last)
{
    while (first != last && is_space(*first))
        ++first;
    return first;
}

char16_t const* parse_int(char16_t const* first, char16_t const* last, int& out)
{
    return parse_integer(first, last, out);
}

char16_t const* parse_int64(char16_t const* first, char16_t const* last, std::int64_t& out)
{
    return parse_integer(first, last, out);
}

char16_t const* parse_double(char16_t const* first, char16_t const* last, double& out)
{
    bool negative = false;
    first = parse_sign(first, last, negative);
    if (!first)
        return nullptr;
    bool any_digit = false;
    double value = 0.0;
    for (; first != last && is_digit(*first); ++first) {
        value = value * 10.0 + (*first - u'0');
        any_digit = true;
    }
    if (first != last && *first == u'.') {
        ++first;
        double weight = 0.1;
        for (; first != last && is_digit(*first); ++first) {
            value += (*first - u'0') * weight;
            weight *= 0.1;
            any_digit = true;
        }
    }
    if (first != last && (*first == u'e' || *first == u'E')) {
        int exponent = 0;
        first = parse_int(first + 1, last, exponent);
        if (!first)
            return nullptr;
        value = pow10_scale(value, exponent);
    }
    out = negative ? -value : value;
    return any_digit ? first : nullptr;
}

double pow10_scale(double value, int exponent)
{
    return value * std::pow(10.0, exponent);
}

char16_t const* read_token(std::u16string& out, char16_t const* first, char16_t const* last)
{
    char16_t const* end = first;
    while (end != last && !is_space(*end))
        ++end;
    out.assign(first, end);
    return end;
}

char16_t const* parse_into_int(int& out, char16_t const* first, char16_t const* last)
{
    return parse_int(first, last, out);
}

char16_t const* parse_into_int64(std::int64_t& out, char16_t const* first, char16_t const* last)
{
    return parse_int64(first, last, out);
}

char16_t const* parse_into_double(double& out, char16_t const* first, char16_t const* last)
{
    return parse_double(first, last, out);
}
