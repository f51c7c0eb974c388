#include <toolkit/graphics/picture.h>

#include <toolkit/graphics/bmp.h>
#include <toolkit/graphics/render_surface.h>

#include <foundation/log/log.h>
#include <foundation/stream/blob_input_stream.h>
#include <foundation/stream/file_stream.h>

#include <algorithm>

PictureSource::PictureSource(std::unique_ptr<PixelBuffer> buffer, std::u16string name)
    : m_name(std::move(name))
    , m_buffer(std::move(buffer))
{
}

Size PictureSource::size() const { return m_buffer ? Size { m_buffer->width, m_buffer->height } : Size {}; }

void PictureSource::draw(RenderSurface& surface, Point position, Size size, NinePatchPoints const& points, bool,
    int zoom_shift, SpanOp const& op) const
{
    if (m_buffer)
        draw_nine_patch(*m_buffer, surface, position, size, points, zoom_shift, op);
}

void PictureSource::apply_key_mask()
{
    if (!m_buffer)
        return;
    for (std::int32_t y = 0; y < m_buffer->height; ++y) {
        Pixel* row = pixel_row(*m_buffer, y);
        for (std::int32_t x = 0; x < m_buffer->width; ++x) {
            if (row[x] != key_colour)
                row[x] &= 0xF820;
        }
    }
}

Picture::Picture()
    : m_source(empty_picture())
{
}

Picture::Picture(PictureSourceHandle source)
    : m_source(std::move(source))
{
    Size size = m_source ? m_source->size() : Size {};
    m_points.border_end = size;
    m_points.source_end = size;
}

Picture::Picture(Picture const& other_source, Point source_origin, Point border_start, Point border_end,
    Point source_end, bool flag, int zoom_shift)
    : m_source(other_source.m_source)
    , m_zoom_shift(std::clamp(zoom_shift, 0, max_zoom_shift))
    , m_flag(flag)
{
    Size size = m_source ? m_source->size() : Size {};
    m_points = fit_nine_patch_points({ source_origin, border_start, border_end, source_end }, size, m_zoom_shift);
}

bool Picture::operator==(Picture const& other) const
{
    return m_points.source_origin == other.m_points.source_origin && m_points.border_start == other.m_points.border_start
        && m_points.border_end == other.m_points.border_end && m_points.source_end == other.m_points.source_end
        && m_source.get() == other.m_source.get() && m_zoom_shift == other.m_zoom_shift;
}

void Picture::draw(RenderSurface& surface, Point position, Size size, SpanOp const& op) const
{
    if (m_source)
        m_source->draw(surface, position, size, m_points, m_flag, m_zoom_shift, op);
}

PictureSourceHandle const& empty_picture()
{
    static PictureSourceHandle const source(std::make_unique<PictureSource>(create_pixel_buffer(1, 1), u""));
    return source;
}

Picture const& default_picture()
{
    static Picture const picture;
    return picture;
}

namespace {

// Both exist before the program starts, so a failure switch armed by a test cannot take the
// empty picture's pixel.
[[maybe_unused]] Picture const& g_made_at_start = default_picture();

} // namespace

namespace {

// Pictures up to this size are read in one call and decoded from memory (the reader takes a row
// at a time, which from the file is one platform call each); larger ones are read as they decode.
constexpr int whole_read_limit = 1 << 20;

std::unique_ptr<PixelBuffer> read_bmp_file(std::u16string const& path)
{
    FileStream file(path, FileMode::Read);
    if (!file.is_open())
        return nullptr;
    int const size = file.size();
    if (size < 0 || size > whole_read_limit)
        return read_bmp(file);
    Blob bytes(size);
    if (file.read(bytes.writable_data(), size) != size)
        return nullptr;
    BlobInputStream in(bytes);
    return read_bmp(in);
}

} // namespace

Picture load_565(std::u16string const& name)
{
    std::unique_ptr<PixelBuffer> buffer = read_bmp_file(name + u".bmp");
    if (!buffer) {
        get_log() << u"load_565 " << name << u" is not 16bit bitmap\n";
        return Picture();
    }
    return Picture(PictureSourceHandle(std::make_unique<PictureSource>(std::move(buffer), name)));
}
