// Pictures: small values naming a nine-patch region of a shared RGB565 pixel source, with the
// zoom shift that draws every source pixel 2^shift times on each axis. Copies share the source
// through a reference count; the last one frees its pixels.
#pragma once

#include <toolkit/graphics/nine_patch.h>

#include <foundation/memory/shared_handle.h>

#include <memory>
#include <string>

class RenderSurface;

// The pixels behind pictures, with the path they came from (without ".bmp").
class PictureSource final {
public:
    PictureSource(std::unique_ptr<PixelBuffer> buffer, std::u16string name);

    PictureSource(PictureSource const&) = delete;
    PictureSource& operator=(PictureSource const&) = delete;

    // (width, height) of its pixels; (0, 0) without a buffer.
    Size size() const;
    void draw(RenderSurface& surface, Point position, Size size, NinePatchPoints const& points, bool flag,
        int zoom_shift, SpanOp const& op) const;
    // Every pixel that is not the key colour keeps only its red and the opaque mark (0xF820).
    void apply_key_mask();
    std::u16string const& name() const { return m_name; }
    // The pixels, or null when the kit could not make them.
    PixelBuffer const* buffer() const { return m_buffer.get(); }

private:
    std::u16string m_name;
    std::unique_ptr<PixelBuffer> m_buffer;
};

using PictureSourceHandle = SharedHandle<PictureSource>;

class Picture {
public:
    // No region, over the shared 1 × 1 empty source.
    Picture();
    // The whole of a source as its tile (no borders), zoom 0.
    explicit Picture(PictureSourceHandle source);
    // Other's source with new points and zoom. The points are held inside the source at that
    // zoom (see fit_nine_patch_points), so drawing never reads outside the source.
    Picture(Picture const& other_source, Point source_origin, Point border_start, Point border_end, Point source_end,
        bool flag, int zoom_shift);

    // Equal: the same four points, the same source object and the same zoom; the flag is ignored.
    bool operator==(Picture const& other) const;
    bool operator!=(Picture const& other) const { return !(*this == other); }

    // The region stretched into (position, size) of the surface.
    void draw(RenderSurface& surface, Point position, Size size, SpanOp const& op) const;

    NinePatchPoints const& points() const { return m_points; }
    Point source_origin() const { return m_points.source_origin; }
    Point border_start() const { return m_points.border_start; }
    Point border_end() const { return m_points.border_end; }
    Point source_end() const { return m_points.source_end; }
    // Source end minus source origin.
    Size size() const { return m_points.source_end - m_points.source_origin; }
    int zoom_shift() const { return m_zoom_shift; }
    bool flag() const { return m_flag; }
    PictureSource& source() const { return *m_source; }
    PictureSourceHandle const& source_handle() const { return m_source; }

private:
    NinePatchPoints m_points;
    PictureSourceHandle m_source;
    int m_zoom_shift { 0 };
    bool m_flag { false };
};

// The process-wide empty source (1 × 1, no name) that every default Picture shares.
PictureSourceHandle const& empty_picture();
// A process-wide default Picture.
Picture const& default_picture();

// Reads name + ".bmp" (a 16-bit BMP; the path goes through expand_path) into a new picture of the
// whole file. A missing, short or other-depth file logs "load_565 " + name + " is not 16bit
// bitmap\n" and gives a default Picture.
Picture load_565(std::u16string const& name);
