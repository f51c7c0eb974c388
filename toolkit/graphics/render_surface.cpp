#include <toolkit/graphics/render_surface.h>

#include <toolkit/graphics/picture.h>
#include <toolkit/graphics/row_loops.h>
#include <toolkit/graphics/span_ops.h>

#include <foundation/log/fatal.h>

#include <utility>

namespace {

std::int64_t g_total_area = 0;

std::int64_t area(Size size) { return std::int64_t(size.x) * size.y; }

} // namespace

RenderSurface::RenderSurface() = default;

RenderSurface::RenderSurface(Size size) { recreate(size); }

RenderSurface::RenderSurface(PixelBuffer& buffer)
    : m_clip_end(buffer.width, buffer.height)
    , m_target(&buffer)
    , m_is_view(true)
{
}

RenderSurface::RenderSurface(PixelBuffer& buffer, Point clip_origin, Point clip_end)
    : m_clip_origin(clip_origin)
    , m_clip_end(clip_end)
    , m_target(&buffer)
    , m_is_view(true)
{
}

RenderSurface::~RenderSurface()
{
    if (m_owned)
        g_total_area -= area(size());
}

Size RenderSurface::size() const { return m_target ? Size { m_target->width, m_target->height } : Size {}; }

bool RenderSurface::has_no_pixels() const { return !m_owned || m_owned->width == 0 || m_owned->height == 0; }

void RenderSurface::exchange(RenderSurface& other)
{
    std::swap(m_clip_origin, other.m_clip_origin);
    std::swap(m_clip_end, other.m_clip_end);
    std::swap(m_clip_depth, other.m_clip_depth);
    std::swap(m_target, other.m_target);
    std::swap(m_owned, other.m_owned);
    std::swap(m_is_view, other.m_is_view);
}

bool RenderSurface::recreate(Size new_size)
{
    if (m_is_view)
        fatal_error(u"RenderSurface::recreate", u"A view cannot be resized");
    if (m_owned ? Size { m_owned->width, m_owned->height } == new_size : new_size == Size {})
        return false;
    if (m_clip_depth != 0)
        fatal_error(u"RenderSurface::recreate", u"Clip is in effect, cannot resize");
    g_total_area -= area(size());
    m_owned.reset();
    m_target = nullptr;
    m_clip_origin = {};
    m_clip_end = {};
    m_owned = create_pixel_buffer(new_size.x, new_size.y);
    m_target = m_owned.get();
    m_clip_end = size();
    g_total_area += area(size());
    return true;
}

void RenderSurface::recreate_from_picture(Picture const& picture)
{
    Size picture_size = picture.size();
    recreate(picture_size);
    picture.draw(*this, {}, picture_size, CopySpanOp());
}

void RenderSurface::blit(RenderSurface& destination, Point point, SpanOp const& op) const
{
    if (!m_target || !destination.m_target)
        return;
    blit_rect(*destination.m_target, point.x, point.y, m_target->width, m_target->height, *m_target, 0, 0,
        destination.m_clip_origin.x, destination.m_clip_origin.y, destination.m_clip_end.x, destination.m_clip_end.y,
        op);
}

void RenderSurface::stretch_blit(RenderSurface& destination, Point origin, Size size, SpanOp const& op) const
{
    if (!m_target || !destination.m_target)
        return;
    stretch_blit_rect(*destination.m_target, origin.x, origin.y, size.x, size.y, *m_target, 0, 0, m_target->width,
        m_target->height, destination.m_clip_origin.x, destination.m_clip_origin.y, destination.m_clip_end.x,
        destination.m_clip_end.y, op);
}

void RenderSurface::fill(Point origin, Size size, FillOp const& op)
{
    if (!m_target)
        return;
    fill_rect(*m_target, origin.x, origin.y, size.x, size.y, m_clip_origin.x, m_clip_origin.y, m_clip_end.x,
        m_clip_end.y, op);
}

void RenderSurface::intersect_clip(Point origin, Point end)
{
    if (!m_target)
        return;
    Point from = point_max({ 0, 0 }, origin);
    Point to = point_min(size(), end);
    if (from.x < to.x && from.y < to.y) {
        m_clip_origin = from;
        m_clip_end = to;
    } else {
        m_clip_origin = from;
        m_clip_end = from;
    }
}

std::int64_t total_surface_area() { return g_total_area; }

ClipScope::ClipScope(RenderSurface& surface, Point origin, Size size)
    : m_saved_origin(surface.m_clip_origin)
    , m_saved_end(surface.m_clip_end)
    , m_surface(surface)
{
    ++m_surface.m_clip_depth;
    m_surface.intersect_clip(point_max(m_saved_origin, origin), point_min(m_saved_end, saturating_add(origin, size)));
}

ClipScope::~ClipScope()
{
    m_surface.intersect_clip(m_saved_origin, m_saved_end);
    --m_surface.m_clip_depth;
}
