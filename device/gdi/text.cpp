// GetTextMetricsW, GetTextExtentExPointW and DrawTextW.
#include "objects.h"
#include "text_run.h"

#include "../core/state.h"

#include <algorithm>
#include <cstring>

using namespace device::gdi;

namespace {

constexpr char32_t ellipsis = 0x2026;

// The context and its font, or null (with the error set).
DeviceContext* usable_context(HDC dc, std::shared_ptr<DeviceContext>& holder)
{
    holder = find_as<DeviceContext>(dc);
    if (!holder || !holder->font || !holder->font->font) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return holder.get();
}

struct Clip {
    std::int32_t left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

// Channels of a 565 pixel blended toward the colour's by coverage / 255.
struct Blender {
    std::int32_t r, g, b;
    std::uint16_t solid;

    explicit Blender(COLORREF colour)
        : r(GetRValue(colour) >> 3)
        , g(GetGValue(colour) >> 2)
        , b(GetBValue(colour) >> 3)
        , solid(std::uint16_t(r << 11 | g << 5 | b))
    {
    }

    std::uint16_t blend(std::uint16_t d, std::uint32_t coverage) const
    {
        std::int32_t a = std::int32_t((coverage + (coverage >> 7)) >> 3); // 0..32
        std::int32_t dr = d >> 11, dg = (d >> 5) & 0x3F, db = d & 0x1F;
        dr += ((r - dr) * a) >> 5;
        dg += ((g - dg) * a) >> 5;
        db += ((b - db) * a) >> 5;
        return std::uint16_t(dr << 11 | dg << 5 | db);
    }
};

std::uint16_t* row_of(PixelBuffer& buffer, std::int32_t y)
{
    return reinterpret_cast<std::uint16_t*>(reinterpret_cast<unsigned char*>(buffer.pixels) + std::intptr_t(y) * buffer.pitch);
}

void fill(PixelBuffer& buffer, Clip const& clip, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::uint16_t pixel)
{
    x0 = std::max(x0, clip.left);
    y0 = std::max(y0, clip.top);
    x1 = std::min(x1, clip.right);
    y1 = std::min(y1, clip.bottom);
    for (std::int32_t y = y0; y < y1; ++y)
        std::fill(row_of(buffer, y) + x0, row_of(buffer, y) + std::max(x0, x1), pixel);
}

void draw_glyph(PixelBuffer& buffer, Clip const& clip, Glyph const& glyph, std::int32_t x, std::int32_t y,
    Blender const& colour)
{
    std::int32_t gx0 = std::max(0, clip.left - x);
    std::int32_t gy0 = std::max(0, clip.top - y);
    std::int32_t gx1 = std::min(glyph.width, clip.right - x);
    std::int32_t gy1 = std::min(glyph.rows, clip.bottom - y);
    for (std::int32_t gy = gy0; gy < gy1; ++gy) {
        std::uint8_t const* coverage = glyph.coverage.data() + std::size_t(gy) * std::size_t(glyph.width);
        std::uint16_t* out = row_of(buffer, y + gy) + x;
        for (std::int32_t gx = gx0; gx < gx1; ++gx) {
            std::uint32_t c = coverage[gx];
            if (c == 255)
                out[gx] = colour.solid;
            else if (c != 0)
                out[gx] = colour.blend(out[gx], c);
        }
    }
}

} // namespace

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    if (device::detail::enter("GetTextMetricsW"))
        return FALSE;
    std::lock_guard guard(gdi_lock());
    std::shared_ptr<DeviceContext> holder;
    DeviceContext* context = usable_context(dc, holder);
    if (!context || !metrics) {
        if (context)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FontMetrics const& m = context->font->font->metrics();
    *metrics = TEXTMETRICW {};
    metrics->tmHeight = m.height();
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmInternalLeading = m.internal_leading();
    metrics->tmAveCharWidth = m.average_width;
    metrics->tmMaxCharWidth = m.max_width;
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int max_extent, int* fit, int* partial_extents,
    SIZE* size)
{
    if (device::detail::enter("GetTextExtentExPointW"))
        return FALSE;
    if (count < 0 || (count > 0 && !text) || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(gdi_lock());
    std::shared_ptr<DeviceContext> holder;
    DeviceContext* context = usable_context(dc, holder);
    if (!context)
        return FALSE;
    RealizedFont& font = *context->font->font;
    std::int64_t width = 0;
    int fitting = 0;
    for (int i = 0; i < count;) {
        std::int32_t units = 1;
        char32_t c = character_at(text, count, i, units);
        if (partial_extents && units == 2)
            partial_extents[i] = int(std::min<std::int64_t>(width, 0x7FFFFFFF));
        width += font.advance(c);
        std::int32_t extent = std::int32_t(std::min<std::int64_t>(width, 0x7FFFFFFF));
        if (partial_extents)
            partial_extents[i + units - 1] = extent;
        if (extent <= max_extent && fitting == i)
            fitting = i + units;
        i += units;
    }
    if (fit)
        *fit = fitting;
    size->cx = LONG(std::min<std::int64_t>(width, 0x7FFFFFFF));
    size->cy = font.metrics().height();
    return TRUE;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format)
{
    if (device::detail::enter("DrawTextW"))
        return 0;
    if (!rect || (count != 0 && !text) || count < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (count == -1)
        count = int(std::char_traits<char16_t>::length(text));
    std::lock_guard guard(gdi_lock());
    std::shared_ptr<DeviceContext> holder;
    DeviceContext* context = usable_context(dc, holder);
    if (!context)
        return 0;
    RealizedFont& font = *context->font->font;
    FontMetrics const& m = font.metrics();

    std::vector<RunCharacter> run;
    std::int64_t width = 0;
    measure_run(font, text, count, run, width);
    std::int64_t box_width = std::int64_t(rect->right) - rect->left;
    std::int64_t box_height = std::int64_t(rect->bottom) - rect->top;
    if ((format & DT_END_ELLIPSIS) && width > box_width) {
        std::int64_t room = box_width - font.advance(ellipsis);
        std::int64_t kept_width = 0;
        std::size_t kept = 0;
        while (kept < run.size() && kept_width + run[kept].advance <= room)
            kept_width += run[kept++].advance;
        run.resize(kept);
        run.push_back({ ellipsis, 1, font.advance(ellipsis) });
        width = kept_width + run.back().advance;
    }

    std::int64_t x = rect->left;
    if (format & DT_CENTER)
        x += (box_width - width) >> 1;
    else if (format & DT_RIGHT)
        x = std::int64_t(rect->right) - width;
    std::int64_t y = rect->top;
    if (format & DT_VCENTER)
        y += (box_height - m.height()) >> 1;
    else if (format & DT_BOTTOM)
        y = std::int64_t(rect->bottom) - m.height();
    bool offset_result = (format & (DT_VCENTER | DT_BOTTOM)) != 0;
    int result = int(offset_result ? y + m.height() - rect->top : m.height());

    PixelBuffer* target = context->target;
    if (!target || !target->pixels || run.empty())
        return result;
    Clip clip { std::max<std::int32_t>(rect->left, 0), std::max<std::int32_t>(rect->top, 0),
        std::min<std::int32_t>(rect->right, target->width), std::min<std::int32_t>(rect->bottom, target->height) };
    if (clip.empty())
        return result;
    // Far outside the clip nothing is drawn; near it, positions fit in 32 bits.
    if (x >= clip.right || x + width <= clip.left || y >= clip.bottom || y + m.height() <= clip.top)
        return result;
    auto x0 = std::int32_t(std::max<std::int64_t>(x, std::int64_t(clip.left) - 0x1000000));
    auto y0 = std::int32_t(y);
    if (context->background_mode == OPAQUE)
        fill(*target, clip, x0, y0, std::int32_t(std::min<std::int64_t>(x + width, clip.right)), y0 + m.height(),
            pixel_of(context->background_colour));
    Blender colour(context->text_colour);
    std::int64_t pen = x;
    for (auto const& character : run) {
        if (pen >= clip.right)
            break;
        if (pen + character.advance + m.em >= clip.left) {
            Glyph const& glyph = font.glyph(character.c);
            if (!glyph.coverage.empty())
                draw_glyph(*target, clip, glyph, std::int32_t(pen) + glyph.left, y0 + m.ascent - glyph.top, colour);
        }
        pen += character.advance;
    }
    if (m.underline)
        fill(*target, clip, x0, y0 + m.underline_top, std::int32_t(std::min<std::int64_t>(x + width, clip.right)),
            y0 + m.underline_top + m.underline_rows, colour.solid);
    return result;
}
