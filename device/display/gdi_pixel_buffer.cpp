// The kit's GDI-backed pixel buffers: packed rows that a device context draws into.
#include "../core/state.h"
#include "../gdi/objects.h"

#include <device/display.h>

#include <new>

GdiPixelBuffer::GdiPixelBuffer(std::int32_t w, std::int32_t h)
    : m_storage(new std::uint16_t[std::size_t(w) * std::size_t(h) + 1]())
{
    width = w;
    height = h;
    pitch = 2 * w;
    pixels = w > 0 && h > 0 ? m_storage.get() : nullptr;
    std::lock_guard guard(device::gdi::gdi_lock());
    m_dc = device::gdi::create_context(this, false);
}

GdiPixelBuffer::~GdiPixelBuffer()
{
    std::lock_guard guard(device::gdi::gdi_lock());
    device::gdi::remove_object(m_dc);
}

std::unique_ptr<GdiPixelBuffer> create_gdi_pixel_buffer(std::int32_t width, std::int32_t height)
{
    if (device::detail::enter("create_gdi_pixel_buffer"))
        return nullptr;
    if (width < 0 || height < 0 || width > max_pixel_buffer_side || height > max_pixel_buffer_side)
        return nullptr;
    if (std::int64_t(width) * height > max_pixel_buffer_pixels)
        return nullptr;
    try {
        return std::make_unique<GdiPixelBuffer>(width, height);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

int GetShellOrientation()
{
    long long value = device::detail::config_int("orientation", 0);
    return value >= 0 && value <= 3 ? int(value) : 0;
}
