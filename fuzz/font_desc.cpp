// Arbitrary UTF-16 text as a skin's font description: a parse either succeeds with a size of 0
// to 200 or leaves the description exactly as it was.
#include <toolkit/graphics/font_desc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += char16_t(data[i] | data[i + 1] << 8);
    FontDesc before(u"Before", 7, 3);
    before.underline = true;
    FontDesc desc = before;
    if (desc.parse(text.data(), text.data() + text.size())) {
        if (desc.size < 0 || desc.size > max_font_desc_size || desc.scale != 3 || desc.face.size() > text.size())
            std::abort();
    } else if (desc != before) {
        std::abort();
    }
    return 0;
}
