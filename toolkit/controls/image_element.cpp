/*
 * Shows a picture stretched or at its own proportions, and lets it set the element's least size.
 * Loading and the setters choose the picture and, where needed, a span operator; paint uses a
 * plain copy when there is none. The setters end in changed(), which asks for a new layout or just
 * a redraw. aspect_place does the arithmetic for proportional painting and touches no member.
 */
#include <toolkit/controls/image_element.h>

#include <toolkit/controls/control_keys.h>
#include <toolkit/graphics/masked_blend_span_op.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/span_ops.h>
#include <toolkit/skin/properties.h>

#include <algorithm>

namespace {

// The largest number of doublings at a picture's own proportions.
constexpr int max_aspect_zoom = 4;

// Compares the whole source bitmaps, not the size() of the pictures cut from them.
bool same_source_size(Picture const& a, Picture const& b) { return a.source().size() == b.source().size(); }

} // namespace

ImageElement::ImageElement() = default;

ImageElement::~ImageElement() = default;

std::unique_ptr<Element> ImageElement::create() { return std::make_unique<ImageElement>(); }

void ImageElement::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    Element::load(properties, node);
    m_picture = properties.get_picture(node, control_keys::src.name, default_picture());
    m_mask = properties.get_picture(node, control_keys::mask.name, default_picture());
    // The handle test rules out the empty picture, which would otherwise pass as a mask for any
    // picture whose source is also 1 x 1.
    if (m_mask.source_handle().get() != empty_picture().get() && same_source_size(m_picture, m_mask)) {
        m_blend_op = std::make_unique<MaskedBlendSpanOp>(m_mask);
    } else {
        std::int32_t const alpha = properties.get_int(node, control_keys::alpha.name, -1);
        if (alpha != -1)
            m_blend_op = std::make_unique<AlphaSpanOp>(alpha);
    }
    m_grow = properties.get_int(node, control_keys::grow.name, 0) != 0;
    m_save_aspect_ratio = properties.get_int(node, control_keys::save_aspect_ratio.name, 0) != 0;
    mark_measures_stale();
}

void ImageElement::set_picture(Picture const& picture)
{
    if (picture == m_picture)
        return;
    m_picture = picture;
    changed();
}

// There is no test for equality here: each call builds a new operator and marks the element.
void ImageElement::set_mask(Picture const& picture, Picture const& mask)
{
    m_picture = picture;
    m_mask = mask;
    if (same_source_size(picture, mask))
        m_blend_op = std::make_unique<MaskedBlendSpanOp>(mask);
    else
        m_blend_op = std::make_unique<AlphaSpanOp>(0);
    changed();
}

void ImageElement::changed()
{
    // Only with grow does the picture's size enter the measures; otherwise new pixels are all that
    // changes.
    if (m_grow)
        mark_measures_stale();
    else
        mark_redraw();
}

void ImageElement::measure_x(Measure& measure)
{
    Element::measure_x(measure);
    if (!m_grow)
        return;
    std::int32_t const pw = m_picture.size().x;
    measure.preferred = std::max(measure.preferred, pw);
    measure.minimum = std::max(measure.minimum, pw);
}

void ImageElement::measure_y(Measure& measure)
{
    Element::measure_y(measure);
    if (!m_grow)
        return;
    Size const picture = m_picture.size();
    std::int32_t h = picture.y;
    // Uses the element's width, so that must be settled before this runs. A 200 x 100 picture in
    // an element 50 wide gives 50 * 100 / 200 = 25. The product is taken in 64 bits so that it
    // cannot overflow.
    if (m_save_aspect_ratio && width() < picture.x)
        h = std::int32_t(std::int64_t(width()) * picture.y / picture.x);
    measure.preferred = std::max(measure.preferred, h);
    measure.minimum = std::max(measure.minimum, h);
}

ImageElement::AspectPlace ImageElement::aspect_place(Size picture, Size element)
{
    AspectPlace place;
    std::int64_t const pw = picture.x, ph = picture.y, w = element.x, h = element.y;
    if (pw <= w && ph <= h) {
        Size zoomed = picture;
        // A 10 x 10 picture in a 100 x 50 element doubles to 20 and 40 and stops, as 80 exceeds
        // 50: zoom 2, offset (30, 5). A picture with an empty side stays at zoom 0.
        while (zoomed.x > 0 && zoomed.y > 0 && std::int64_t(zoomed.x) * 2 <= w && std::int64_t(zoomed.y) * 2 <= h
            && place.zoom < max_aspect_zoom) {
            zoomed = Size(zoomed.x * 2, zoomed.y * 2);
            ++place.zoom;
        }
        place.size = zoomed;
    } else if (w * ph < h * pw) {
        // The width is the tighter limit: w / pw < h / ph, cross-multiplied to stay in whole
        // numbers. For 200 x 100 in 100 x 80, 10000 < 16000, so the size is 100 x 50 and the
        // offset (0, 15).
        place.size = divide_point(multiply_point(picture, double(w)), double(pw));
    } else {
        place.size = divide_point(multiply_point(picture, double(h)), double(ph));
    }
    place.offset = Point((element.x - place.size.x) / 2, (element.y - place.size.y) / 2);
    return place;
}

void ImageElement::paint(RenderSurface& surface, Point origin)
{
    CopySpanOp const copy;
    SpanOp const& op = m_blend_op ? *m_blend_op : static_cast<SpanOp const&>(copy);
    if (!m_save_aspect_ratio) {
        m_picture.draw(surface, origin, size(), op);
        return;
    }
    Size const picture = m_picture.size();
    AspectPlace const place = aspect_place(picture, size());
    Point const at = origin + place.offset;
    // This must stay the same test as in aspect_place, since place.zoom is counted only for a
    // picture that fits.
    if (picture.x <= width() && picture.y <= height()) {
        // The picture's points are in its own zoom's units: each doubling doubles them and adds
        // one to the zoom, so the copy names the same region of the bitmap.
        double const factor = double(1 << place.zoom);
        NinePatchPoints const& p = m_picture.points();
        // At zoom 2 the factor is 4, so a border_start of (3, 3) becomes (12, 12) while the zoom
        // shift grows by 2.
        Picture const zoomed(m_picture, multiply_point(p.source_origin, factor), multiply_point(p.border_start, factor),
            multiply_point(p.border_end, factor), multiply_point(p.source_end, factor), true,
            m_picture.zoom_shift() + place.zoom);
        zoomed.draw(surface, at, place.size, op);
        return;
    }
    // A picture too large for the element goes onto a surface of its own first, which is then
    // shrunk as a whole.
    RenderSurface own_size;
    own_size.recreate_from_picture(m_picture);
    own_size.stretch_blit(surface, at, place.size, copy);
}
