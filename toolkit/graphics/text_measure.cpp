#include "font.h"

#include <algorithm>
#include <climits>
#include <type_traits>

static_assert(std::is_same_v<std::int32_t, int>, "partial extents are GDI's ints");

Size measure_text(FontRep const& font, std::u16string_view text, std::vector<std::int32_t>* partial_extents)
{
    auto count = int(std::min<std::size_t>(text.size(), INT_MAX));
    int* extents = nullptr;
    if (partial_extents && count > 0) {
        partial_extents->assign(text.size(), 0);
        extents = partial_extents->data();
    }
    SIZE size { 0, 0 };
    bool measured = false;
    HDC dc = GetDC(nullptr);
    if (dc) {
        HGDIOBJ previous = font.gdi_font() ? SelectObject(dc, font.gdi_font()) : nullptr;
        measured = GetTextExtentExPointW(dc, text.data(), count, 0, nullptr, extents, &size) != 0;
        if (!measured)
            size = SIZE { 0, 0 };
        if (previous)
            SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
    }
    if (extents && !measured)
        std::fill(partial_extents->begin(), partial_extents->end(), 0);
    return { size.cx, font.height() };
}
