#include "font.h"

#include <foundation/log/log.h>
#include <foundation/time/stopwatch.h>

#include <algorithm>
#include <cstring>

namespace {

// Pixel em heights for the small sizes, where (n × 96) / 72 rounds badly.
constexpr std::int32_t small_heights[20] = { 0, 1, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19, 20, 21, 23, 24, 25 };

} // namespace

LOGFONTW make_logfont(FontDesc const& description, std::int64_t n)
{
    LOGFONTW font {};
    font.lfHeight = font_height_for_points(n);
    font.lfWeight = description.bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = description.italic ? 1 : 0;
    font.lfUnderline = description.underline ? 1 : 0;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = CLEARTYPE_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH;
    std::size_t length = std::min<std::size_t>(description.face.size(), LF_FACESIZE - 1);
    std::copy_n(description.face.data(), length, font.lfFaceName);
    font.lfFaceName[length] = 0;
    return font;
}

std::int32_t font_height_for_points(std::int64_t n)
{
    if (n >= 0 && n <= 19)
        return -small_heights[n];
    return std::int32_t(-(n * 96) / 72);
}

FontRep::FontRep(FontDesc const& description)
    : m_description(description)
{
    if (description.size == 0)
        return;
    Stopwatch stopwatch;
    // In 64 bits, so that no skin value overflows; a size shrunk below 0 makes no font either.
    std::int64_t n = std::int64_t(description.size) * description.scale;
    if (n >= 0 && n <= max_font_points) {
        LOGFONTW font = make_logfont(description, n);
        m_gdi_font = CreateFontIndirectW(&font);
    }
    if (!m_gdi_font)
        get_log() << u"ERROR: FontRep::FontRep() Failed to create font\n";
    get_log() << u"Creating font: {" << description.face << u"} elapsed=" << stopwatch.elapsed() << u"\n";

    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = m_gdi_font && dc ? SelectObject(dc, m_gdi_font) : nullptr;
    TEXTMETRICW metrics;
    std::memset(&metrics, 0, sizeof metrics);
    if (!dc || !GetTextMetricsW(dc, &metrics)) {
        get_log() << u"GetTextMetrics failed: {" << description.face << u"}\n";
        std::memset(&metrics, 0, sizeof metrics);
    }
    m_descent = metrics.tmDescent;
    m_height = metrics.tmHeight;
    m_internal_leading = metrics.tmInternalLeading;
    if (previous)
        SelectObject(dc, previous);
    if (dc)
        ReleaseDC(nullptr, dc);
}

FontRep::~FontRep()
{
    if (m_gdi_font)
        DeleteObject(m_gdi_font);
}
