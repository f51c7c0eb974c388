// RenderSurface: where the toolkit draws. A surface names a target pixel buffer and a clip
// rectangle that every drawing operation respects. It comes in two forms:
//   - a view over someone else's buffer (the display's back buffer in a frame), never freed and
//     not counted;
//   - an owning surface, which makes its buffer through the display kit, frees it, and counts its
//     area in total_surface_area.
// Main thread only.
#pragma once

#include <toolkit/graphics/point.h>
#include <toolkit/graphics/span_op.h>

#include <cstdint>
#include <memory>

class Picture;

class RenderSurface {
public:
    // An owning surface without a buffer: clip (0, 0)-(0, 0).
    RenderSurface();
    // An owning surface with a buffer of the size (when the kit can make one).
    explicit RenderSurface(Size size);
    // A view over the buffer, clipped to all of it.
    explicit RenderSurface(PixelBuffer& buffer);
    // A view over the buffer with the clip given (stored as it is).
    RenderSurface(PixelBuffer& buffer, Point clip_origin, Point clip_end);
    ~RenderSurface();

    RenderSurface(RenderSurface const&) = delete;
    RenderSurface& operator=(RenderSurface const&) = delete;

    // (width, height) of the target, (0, 0) without one.
    Size size() const;
    // True when there is no owned buffer or it is 0 × 0 (a view owns none). Drawing itself only
    // needs a target: views draw.
    bool has_no_pixels() const;
    bool is_view() const { return m_is_view; }

    // Owning surfaces only. Replaces the buffer with one of the size and resets the clip to all
    // of it; false (buffer kept) when the size is unchanged. (0, 0) frees the buffer. A fatal
    // error while a ClipScope is in effect.
    bool recreate(Size size);
    // Exchanges everything with other (clip, depth, target, owned buffer): pictures change hands
    // without a copy.
    void exchange(RenderSurface& other);
    // Recreates at the picture's source size and copies the picture into it.
    void recreate_from_picture(Picture const& picture);

    // Draws this surface into the destination at the point, clipped by the destination's clip.
    void blit(RenderSurface& destination, Point point, SpanOp const& op) const;
    // Scales this surface into the destination rectangle, clipped by the destination's clip.
    void stretch_blit(RenderSurface& destination, Point origin, Size size, SpanOp const& op) const;
    // Fills the rectangle of this surface, clipped by its clip.
    void fill(Point origin, Size size, FillOp const& op);

    // Sets the clip to (origin, end) held inside the target; an empty result is (origin', origin').
    void intersect_clip(Point origin, Point end);

    Point clip_origin() const { return m_clip_origin; }
    Point clip_end() const { return m_clip_end; }
    int clip_depth() const { return m_clip_depth; }
    PixelBuffer* target() const { return m_target; }

private:
    friend class ClipScope;

    Point m_clip_origin;
    Point m_clip_end;
    int m_clip_depth { 0 };
    PixelBuffer* m_target { nullptr };
    std::unique_ptr<PixelBuffer> m_owned;
    bool m_is_view { false };
};

// The sum of width × height over the buffers of all owning surfaces.
std::int64_t total_surface_area();

// Pushes a clip on a surface for the scope's lifetime; it can only shrink the clip it replaces.
// Scopes nest strictly.
class ClipScope {
public:
    ClipScope(RenderSurface& surface, Point origin, Size size);
    ~ClipScope();

    ClipScope(ClipScope const&) = delete;
    ClipScope& operator=(ClipScope const&) = delete;

private:
    Point m_saved_origin;
    Point m_saved_end;
    RenderSurface& m_surface;
};
