#include <toolkit/elements/text_element.h>

#include <toolkit/elements/alignment.h>
#include <toolkit/elements/text_keys.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/skin/properties.h>

#include <algorithm>

TextElement::TextElement()
    : m_font(default_text_font())
{
}

TextElement::~TextElement() = default;

std::unique_ptr<Element> TextElement::create() { return std::make_unique<TextElement>(); }

void TextElement::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    Element::load(properties, node);
    std::u16string const none;
    set_text(properties.translate(properties.get_string(node, text_keys::text.name, none)));
    set_font(properties.get_font(node, text_keys::font.name, default_text_font()));
    m_grow = properties.get_int(node, text_keys::grow.name, 0) != 0;
    m_grow_min = properties.get_int(node, text_keys::grow_min.name, 0) != 0;
    m_wrap = properties.get_int(node, text_keys::wrap.name, 0) != 0;
    m_ellipsis = properties.get_int(node, text_keys::ellipsis.name, 0) != 0;
    set_color(properties.get_color(node, text_keys::color.name, Colour { 0, 0, 0, 255 }));
    m_halign = align_center;
    parse_halign(properties.get_string(node, text_keys::halign.name, none), m_halign);
    m_valign = align_vcenter;
    parse_valign(properties.get_string(node, text_keys::valign.name, none), m_valign);
    // A reload may change the flags that the cached lines were made for.
    invalidate_metrics();
}

void TextElement::set_property(std::u16string const& name, std::u16string const& value)
{
    if (name == id())
        set_text(value);
    Element::set_property(name, value);
}

void TextElement::set_text(std::u16string const& text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidate_metrics();
}

void TextElement::set_color(Colour colour)
{
    if (colour.r == m_colour.r && colour.g == m_colour.g && colour.b == m_colour.b && colour.a == m_colour.a)
        return;
    m_colour = colour;
    mark_redraw();
}

void TextElement::set_font(Font const& font)
{
    if (font.same_rep(m_font))
        return;
    m_font = font;
    invalidate_metrics();
}

void TextElement::set_measured_extent(Size extent)
{
    if (m_wrap)
        return;
    m_extent = extent;
    m_lines.assign(1, TextLine { 0, std::int32_t(m_text.size()) });
}

void TextElement::invalidate_metrics()
{
    m_extent = Size(-1, -1);
    m_lines.clear();
    if (m_grow)
        mark_measures_stale();
    else
        mark_redraw();
}

void TextElement::measure_whole_text()
{
    m_extent = m_font.measure(m_text);
    ++m_measure_count;
}

void TextElement::break_into_lines()
{
    // Lines broken for another width are stale even when no measure saw the change.
    if (m_wrap && width() != m_wrap_width) {
        m_wrap_width = width();
        m_extent = Size(-1, -1);
    }
    if (!m_lines.empty() && !extent_stale())
        return;
    std::vector<std::int32_t> partial_extents;
    m_extent = m_font.measure(m_text, &partial_extents);
    ++m_measure_count;
    if (m_wrap)
        m_lines = break_lines(m_text, width(), partial_extents, 0);
    else
        m_lines.assign(1, TextLine { 0, std::int32_t(m_text.size()) });
}

void TextElement::measure_x(Measure& measure)
{
    Element::measure_x(measure);
    if (!m_grow)
        return;
    if (extent_stale())
        measure_whole_text();
    measure.preferred = std::max(measure.preferred, m_extent.x);
    if (m_grow_min)
        measure.minimum = std::max(measure.minimum, m_extent.x);
}

void TextElement::measure_y(Measure& measure)
{
    Element::measure_y(measure);
    if (m_wrap && width() != m_wrap_width) {
        m_extent = Size(-1, -1);
        m_wrap_width = width();
    }
    if (!m_grow)
        return;
    break_into_lines();
    std::int64_t const h = std::int64_t(m_lines.size()) * m_font.height();
    std::int32_t const held = std::int32_t(std::min<std::int64_t>(h, INT32_MAX));
    measure.preferred = std::max(measure.preferred, held);
    if (m_grow_min)
        measure.minimum = std::max(measure.minimum, held);
}

void TextElement::paint(RenderSurface& surface, Point origin)
{
    ClipScope const clip(surface, origin, size());
    break_into_lines();
    std::int64_t const line_height = m_font.height();
    std::int64_t const total = std::int64_t(m_lines.size()) * line_height;
    std::int64_t y = origin.y;
    if (m_valign == align_vcenter)
        y += std::max<std::int64_t>(0, (height() - total) / 2);
    else if (m_valign == align_bottom)
        y += height() - total;
    std::int64_t const bottom = std::int64_t(origin.y) + height();
    std::u16string_view const text = m_text;
    for (TextLine const& line : m_lines) {
        if (y >= bottom)
            break;
        if (m_wrap && m_ellipsis && y + line_height > bottom) {
            m_font.draw(surface, m_colour, u"\u2026", origin, size(), m_halign, align_bottom, false);
            break;
        }
        m_font.draw(surface, m_colour, text.substr(std::size_t(line.start), std::size_t(line.length)),
            Point(origin.x, std::int32_t(y)), Size(width(), std::int32_t(line_height)), m_halign, align_top, m_ellipsis);
        y += line_height;
    }
}
