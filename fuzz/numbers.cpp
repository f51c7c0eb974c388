// Numbers in skins and backups are read from outside text. Whatever the parsers take, the part
// they consumed must read the same on its own, and what they give must survive formatting and
// reading back.
#include <foundation/text/number.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

template<typename Value, typename Parse>
void check_parser(std::u16string const& text, Parse parse)
{
    char16_t const* first = text.data();
    char16_t const* last = first + text.size();
    Value value {};
    char16_t const* end = parse(first, last, value);
    if (!end)
        return;
    check(end > first && end <= last);
    // The end does not depend on what follows it.
    Value alone {};
    char16_t const* alone_end = parse(first, end, alone);
    check(alone_end == end);
    if constexpr (std::is_floating_point_v<Value>)
        check((std::isnan(value) && std::isnan(alone)) || value == alone);
    else
        check(value == alone);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);

    check_parser<int>(text, parse_int);
    check_parser<std::int64_t>(text, parse_int64);
    check_parser<double>(text, parse_double);

    // Formatted values read back exactly.
    int as_int = 0;
    if (parse_int(text.data(), text.data() + text.size(), as_int)) {
        std::u16string const formatted = format_int(as_int);
        int again = 0;
        check(parse_int(formatted.data(), formatted.data() + formatted.size(), again) == formatted.data() + formatted.size());
        check(again == as_int);
    }
    std::int64_t as_int64 = 0;
    if (parse_int64(text.data(), text.data() + text.size(), as_int64)) {
        std::u16string const formatted = format_int64(as_int64);
        std::int64_t again = 0;
        check(parse_int64(formatted.data(), formatted.data() + formatted.size(), again) == formatted.data() + formatted.size());
        check(again == as_int64);
    }
    return 0;
}
