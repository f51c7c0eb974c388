// Fonts: a FontDesc realised once as a FontRep (the GDI font and its metrics), shared through
// counted Font handles and cached by description for the whole run. Main thread only.
#pragma once

#include <toolkit/graphics/colour.h>
#include <toolkit/graphics/font_desc.h>
#include <toolkit/graphics/point.h>

#include <foundation/memory/shared_handle.h>

#include <device/gdi.h>

#include <cstdint>
#include <string_view>
#include <vector>

class RenderSurface;

// Horizontal and vertical alignment indices.
constexpr int align_left = 0;
constexpr int align_center = 1;
constexpr int align_right = 2;
constexpr int align_justify = 3;
constexpr int align_top = 0;
constexpr int align_vcenter = 1;
constexpr int align_bottom = 2;

// The largest size × scale that makes a GDI font.
constexpr std::int64_t max_font_points = 1000;

class FontRep {
public:
    // Makes the GDI font and reads its metrics; see font_rep.cpp for the failures it logs.
    explicit FontRep(FontDesc const& description);
    ~FontRep();

    FontRep(FontRep const&) = delete;
    FontRep& operator=(FontRep const&) = delete;

    // None when the size is 0, outside the bounds, or creation failed.
    HFONT gdi_font() const { return m_gdi_font; }
    FontDesc const& description() const { return m_description; }
    std::int32_t descent() const { return m_descent; }
    // The line height used everywhere.
    std::int32_t height() const { return m_height; }
    std::int32_t internal_leading() const { return m_internal_leading; }

private:
    HFONT m_gdi_font { nullptr };
    FontDesc m_description;
    std::int32_t m_descent { 0 };
    std::int32_t m_height { 0 };
    std::int32_t m_internal_leading { 0 };
};

// The lfHeight a description asks of GDI for n = size × scale (0 to 1000).
std::int32_t font_height_for_points(std::int64_t n);
// The GDI description of a font for n = size × scale: grey anti-aliased, the face cut to its
// first 31 units.
LOGFONTW make_logfont(FontDesc const& description, std::int64_t n);

class Font {
public:
    explicit Font(SharedHandle<FontRep> rep)
        : m_rep(std::move(rep))
    {
    }

    FontRep const& rep() const { return *m_rep; }
    FontDesc const& description() const { return m_rep->description(); }
    std::int32_t height() const { return m_rep->height(); }
    // Whether both handles share one representation.
    bool same_rep(Font const& other) const { return m_rep.get() == other.m_rep.get(); }
    std::int32_t share_count() const { return m_rep.share_count(); }

    // measure_text with this font.
    Size measure(std::u16string_view text, std::vector<std::int32_t>* partial_extents = nullptr) const;
    // draw_text with this font; nothing for an empty text.
    void draw(RenderSurface& surface, Colour colour, std::u16string_view text, Point position, Size size,
        int horizontal, int vertical, bool ellipsis) const;

private:
    SharedHandle<FontRep> m_rep;
};

// The cached font of the description, made on first use.
Font get_font(FontDesc const& description);
// get_font of the font's description with the size lowered by the points.
Font shrink_font(Font const& font, std::int32_t points);

// Face "Empty", size 0, scale 1: no GDI font and height 0; text measured or drawn with it uses
// the device context's own font.
Font const& default_font();
// A second handle to the same representation: the text element's default font.
Font const& default_text_font();

// (width of the text, the font's height). With partial_extents and a text that is not empty, the
// list is resized to the text's length and receives the width after each unit; it is zeroed
// first, so a measure that fails leaves zeros.
Size measure_text(FontRep const& font, std::u16string_view text, std::vector<std::int32_t>* partial_extents);

// Draws one line of text in the box (position, size) of the surface: the box is copied into the
// text buffer, the text drawn there by GDI, and the pixels it changed copied back with the
// opaque mark. The alpha byte plays no part.
void draw_text(FontRep const& font, RenderSurface& surface, Colour colour, std::u16string_view text, Point position,
    Size size, int horizontal, int vertical, bool ellipsis);
