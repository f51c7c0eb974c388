// The process-wide font cache and the default fonts.
#include "font.h"

#include "render_surface.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Appended to and never shrunk; destroyed at exit.
std::vector<std::pair<FontDesc, Font>>& font_cache()
{
    static std::vector<std::pair<FontDesc, Font>> cache;
    return cache;
}

} // namespace

Font get_font(FontDesc const& description)
{
    auto& cache = font_cache();
    for (auto const& entry : cache) {
        if (entry.first == description)
            return entry.second;
    }
    Font font(SharedHandle<FontRep>(std::make_unique<FontRep>(description)));
    cache.emplace_back(description, font);
    return font;
}

Font shrink_font(Font const& font, std::int32_t points)
{
    FontDesc description = font.description();
    std::int64_t size = std::int64_t(description.size) - points;
    description.size = std::int32_t(std::clamp<std::int64_t>(size, INT32_MIN, INT32_MAX));
    return get_font(description);
}

Font const& default_font()
{
    static Font const font(SharedHandle<FontRep>(std::make_unique<FontRep>(FontDesc(u"Empty", 0, 1))));
    return font;
}

Font const& default_text_font()
{
    static Font const font = default_font();
    return font;
}

Size Font::measure(std::u16string_view text, std::vector<std::int32_t>* partial_extents) const
{
    return measure_text(*m_rep, text, partial_extents);
}

void Font::draw(RenderSurface& surface, Colour colour, std::u16string_view text, Point position, Size size,
    int horizontal, int vertical, bool ellipsis) const
{
    if (text.empty())
        return;
    draw_text(*m_rep, surface, colour, text, position, size, horizontal, vertical, ellipsis);
}
