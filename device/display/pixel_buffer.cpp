// The kit's plain pixel buffers: rows in one heap block, optionally padded for tests.
#include "../core/state.h"

#include <device/display.h>

#include <atomic>
#include <new>
#include <vector>

namespace {

constexpr std::uint16_t guard_pixel = 0xA55A;

std::atomic<int> g_padding { 0 };
std::atomic<std::uint16_t> g_fill { 0 };
std::atomic<int> g_live { 0 };

class HeapPixelBuffer final : public PixelBuffer {
public:
    HeapPixelBuffer(std::int32_t w, std::int32_t h, std::int32_t padding)
        : m_padding(padding)
        , m_storage(std::size_t(w + padding) * std::size_t(h), g_fill.load())
    {
        width = w;
        height = h;
        pitch = 2 * (w + padding);
        pixels = m_storage.empty() ? nullptr : m_storage.data();
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t i = 0; i < padding; ++i)
                m_storage[std::size_t(y) * std::size_t(w + padding) + std::size_t(w + i)] = guard_pixel;
        }
    }

    std::int32_t padding() const { return m_padding; }

private:
    std::int32_t m_padding;
    std::vector<std::uint16_t> m_storage;
};

} // namespace

PixelBuffer::PixelBuffer() { ++g_live; }

PixelBuffer::~PixelBuffer() { --g_live; }

std::unique_ptr<PixelBuffer> create_pixel_buffer(std::int32_t width, std::int32_t height)
{
    if (device::detail::enter("create_pixel_buffer"))
        return nullptr;
    if (width < 0 || height < 0 || width > max_pixel_buffer_side || height > max_pixel_buffer_side)
        return nullptr;
    if (std::int64_t(width) * height > max_pixel_buffer_pixels)
        return nullptr;
    int padding = g_padding.load();
    try {
        return std::make_unique<HeapPixelBuffer>(width, height, width > 0 && height > 0 ? padding : 0);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

namespace device {

void set_pixel_buffer_padding(int pixels) { g_padding = pixels < 0 ? 0 : pixels; }

void set_pixel_buffer_fill(std::uint16_t pixel) { g_fill = pixel; }

bool pixel_buffer_padding_intact(PixelBuffer const& buffer)
{
    auto const* heap = dynamic_cast<HeapPixelBuffer const*>(&buffer);
    if (!heap)
        return true;
    auto const* bytes = reinterpret_cast<unsigned char const*>(buffer.pixels);
    for (std::int32_t y = 0; y < buffer.height; ++y) {
        auto const* row = reinterpret_cast<std::uint16_t const*>(bytes + std::size_t(y) * std::size_t(buffer.pitch));
        for (std::int32_t i = 0; i < heap->padding(); ++i) {
            if (row[buffer.width + i] != guard_pixel)
                return false;
        }
    }
    return true;
}

int live_pixel_buffers() { return g_live.load(); }

} // namespace device
