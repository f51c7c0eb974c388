// GDI's objects and their handle table. GDI objects outlive a change of device root (fonts are
// cached for a program's whole run), so they have a table of their own. Every GDI call holds the
// one GDI lock: FreeType and the glyph caches are not thread-safe. Internal to device/.
#pragma once

#include "glyph_cache.h"

#include <device/display.h>
#include <device/gdi.h>

#include <memory>
#include <mutex>

namespace device::gdi {

std::mutex& gdi_lock();

class GdiObject {
public:
    virtual ~GdiObject() = default;
};

class FontObject final : public GdiObject {
public:
    FontObject(std::shared_ptr<RealizedFont> realized, bool stock)
        : font(std::move(realized))
        , is_stock(stock)
    {
    }
    std::shared_ptr<RealizedFont> const font;
    bool const is_stock;
};

// A solid brush: one colour.
class BrushObject final : public GdiObject {
public:
    explicit BrushObject(COLORREF value)
        : colour(value & 0x00FFFFFF)
    {
    }
    COLORREF const colour;
};

// The 16-bit pixel of a colour, each channel truncated.
inline std::uint16_t pixel_of(COLORREF colour)
{
    return std::uint16_t((GetRValue(colour) >> 3) << 11 | (GetGValue(colour) >> 2) << 5 | GetBValue(colour) >> 3);
}

class DeviceContext final : public GdiObject {
public:
    // Null for the screen and for windows, whose pixels are the device's screen (BitBlt).
    PixelBuffer* target = nullptr;
    HWND window = nullptr; // a window's context (GetDC, BeginPaint)
    bool from_get_dc = false;
    HGDIOBJ font_handle = nullptr;
    std::shared_ptr<FontObject> font;
    COLORREF text_colour = RGB(0, 0, 0);
    int background_mode = OPAQUE;
    COLORREF background_colour = RGB(255, 255, 255);
};

// Values are multiples of 4 from 0x10000 up. Callers hold the GDI lock.
void* add_object(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> find_object(void const* handle);
bool remove_object(void const* handle);

template<typename T>
std::shared_ptr<T> find_as(void const* handle)
{
    return std::dynamic_pointer_cast<T>(find_object(handle));
}

// A new context over the buffer (null: the screen) with the stock font selected.
HDC create_context(PixelBuffer* target, bool from_get_dc);

// What the Edit control reads of a context and a brush (take the GDI lock themselves): false
// for an unknown handle.
bool context_text_colour(HDC dc, COLORREF& colour);
bool brush_colour(HBRUSH brush, COLORREF& colour);

} // namespace device::gdi
