#include "font.h"

#include "render_surface.h"
#include "row_loops.h"
#include "span_ops.h"

#include <device/display.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The GDI-backed buffer every text is drawn through; grown on demand, freed at exit.
std::unique_ptr<GdiPixelBuffer>& text_draw_buffer()
{
    static std::unique_ptr<GdiPixelBuffer> buffer;
    return buffer;
}

UINT horizontal_flag(int index)
{
    switch (index) {
    case align_center:
        return DT_CENTER;
    case align_right:
        return DT_RIGHT;
    default:
        return DT_LEFT;
    }
}

UINT vertical_flag(int index)
{
    switch (index) {
    case align_vcenter:
        return DT_VCENTER;
    case align_bottom:
        return DT_BOTTOM;
    default:
        return DT_TOP;
    }
}

} // namespace

void draw_text(FontRep const& font, RenderSurface& surface, Colour colour, std::u16string_view text, Point position,
    Size size, int horizontal, int vertical, bool ellipsis)
{
    PixelBuffer* destination = surface.target();
    if (!destination || !destination->pixels || size.x <= 0 || size.y <= 0)
        return;
    auto& buffer = text_draw_buffer();
    if (!buffer || buffer->width < size.x || buffer->height < size.y) {
        buffer.reset();
        buffer = create_gdi_pixel_buffer(size.x, size.y);
        if (!buffer)
            return;
    }

    // The part of the box inside the destination, and where it lies in the text buffer.
    Point offset;
    Size visible = size;
    Point at = position;
    if (at.x < 0) {
        offset.x = -at.x;
        visible.x += at.x;
        at.x = 0;
    }
    if (at.y < 0) {
        offset.y = -at.y;
        visible.y += at.y;
        at.y = 0;
    }
    visible.x = std::min(visible.x, destination->width - at.x);
    visible.y = std::min(visible.y, destination->height - at.y);

    blit_rect(*buffer, offset.x, offset.y, visible.x, visible.y, *destination, at.x, at.y, 0, 0, size.x, size.y,
        CopySpanOp());

    HDC dc = buffer->dc();
    COLORREF previous_colour = SetTextColor(dc, RGB(colour.r, colour.g, colour.b));
    HGDIOBJ previous_font = font.gdi_font() ? SelectObject(dc, font.gdi_font()) : nullptr;
    int previous_mode = SetBkMode(dc, TRANSPARENT);
    RECT box { 0, 0, size.x, size.y };
    UINT format = DT_SINGLELINE | DT_NOPREFIX | horizontal_flag(horizontal) | vertical_flag(vertical);
    if (ellipsis)
        format |= DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;
    DrawTextW(dc, text.data(), int(std::min<std::size_t>(text.size(), INT_MAX)), &box, format);
    if (previous_mode)
        SetBkMode(dc, previous_mode);
    if (previous_font)
        SelectObject(dc, previous_font);
    if (previous_colour != CLR_INVALID)
        SetTextColor(dc, previous_colour);

    Point clip_origin = surface.clip_origin();
    Point clip_end = surface.clip_end();
    blit_rect(*destination, at.x, at.y, visible.x, visible.y, *buffer, offset.x, offset.y, clip_origin.x,
        clip_origin.y, clip_end.x, clip_end.y, MarkingSpanOp());
}
