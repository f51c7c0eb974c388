#include "fixed_font.h"

namespace device::gdi {

FixedFont::FixedFont(std::int32_t cell_height, bool underline)
{
    std::int32_t h = cell_height;
    m_metrics.descent = h / 4;
    m_metrics.ascent = h - m_metrics.descent;
    m_metrics.em = h;
    m_metrics.average_width = (h + 1) / 2;
    m_metrics.max_width = (h + 1) / 2;
    m_metrics.underline_top = m_metrics.ascent;
    m_metrics.underline_rows = 1;
    m_metrics.underline = underline;
}

void FixedFont::load(char32_t c, Glyph& glyph, bool render)
{
    glyph.advance = m_metrics.average_width;
    bool blank = c == U' ' || c == U'\u00A0' || c == U'\u3000';
    if (!render || blank)
        return;
    glyph.left = 0;
    glyph.top = m_metrics.ascent;
    glyph.width = glyph.advance;
    glyph.rows = m_metrics.height();
    glyph.coverage.assign(std::size_t(glyph.width) * std::size_t(glyph.rows), 255);
}

} // namespace device::gdi
