#include "text_run.h"

namespace device::gdi {

void measure_run(RealizedFont& font, char16_t const* text, std::int32_t count, std::vector<RunCharacter>& out,
    std::int64_t& width)
{
    out.clear();
    out.reserve(std::size_t(count));
    width = 0;
    for (std::int32_t i = 0; i < count;) {
        std::int32_t units = 1;
        char32_t c = character_at(text, count, i, units);
        std::int32_t advance = font.advance(c);
        out.push_back({ c, units, advance });
        width += advance;
        i += units;
    }
}

} // namespace device::gdi
