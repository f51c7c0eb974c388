// The display kit: 16-bit RGB565 pixel buffers, made and deleted through the kit.
#pragma once

#include <device/gdi.h>

#include <cstdint>
#include <memory>

// A block of width × height RGB565 pixels. Row y begins at pixels + y × pitch bytes; the pitch
// can be wider than 2 × width, so rows are reached through the pitch, never by packing.
class PixelBuffer {
public:
    virtual ~PixelBuffer();

    PixelBuffer(PixelBuffer const&) = delete;
    PixelBuffer& operator=(PixelBuffer const&) = delete;

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pitch = 0;
    std::uint16_t* pixels = nullptr;

protected:
    PixelBuffer();
};

// A pixel buffer that GDI can draw into through its device context, which lives as long as the
// buffer.
class GdiPixelBuffer final : public PixelBuffer {
public:
    GdiPixelBuffer(std::int32_t width, std::int32_t height);
    ~GdiPixelBuffer() override;

    HDC dc() const { return m_dc; }

private:
    std::unique_ptr<std::uint16_t[]> m_storage;
    HDC m_dc { nullptr };
};

// The largest buffer the kit makes, per side and in pixels.
constexpr std::int32_t max_pixel_buffer_side = 16384;
constexpr std::int64_t max_pixel_buffer_pixels = std::int64_t(1) << 26;

// A new buffer of width × height with every pixel 0, or none when a size is negative or too
// large, memory runs out, or the failure switch "create_pixel_buffer" is armed. A 0 × 0 buffer
// is a buffer without pixels.
std::unique_ptr<PixelBuffer> create_pixel_buffer(std::int32_t width, std::int32_t height);

// A new GDI-backed buffer with every pixel 0, or none, as create_pixel_buffer (the failure
// switch is "create_gdi_pixel_buffer").
std::unique_ptr<GdiPixelBuffer> create_gdi_pixel_buffer(std::int32_t width, std::int32_t height);

// The shell's orientation, 0 to 3 (quarter turns), from the device configuration.
int GetShellOrientation();

// What a display is asked for and, after Display::Create, what it chose: the size in pixels (0
// asks for the screen's), the orientation (0 to 3) and the swap effect (1: the back buffer keeps
// its pixels across a swap, which is the only effect served; any value asked gives 1).
struct DisplayParameters {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t orientation = 0;
    std::int32_t swap_effect = 1;
};

// The direct display on a window: an RGB565 back buffer of the screen's size that a frame draws
// into and swap presents on the device's screen at (0, 0), whatever the window's place (see
// device/window_control.h for reading the screen back). It ends with the object.
class Display {
public:
    // The display on the window, or none (with the failure switch "Display::Create", or a window
    // that is not one of this process's). Writes the chosen values back into the parameters: the
    // screen's width and height (GetDeviceCaps HORZRES and VERTRES), the orientation asked for
    // (0 when out of range) and swap effect 1.
    static std::unique_ptr<Display> Create(HWND window, DisplayParameters& parameters);
    ~Display();

    Display(Display const&) = delete;
    Display& operator=(Display const&) = delete;

    // Starts a frame; false means no frame now (the failure switch "Display::begin_frame"). A
    // second call before the swap is harmless and also true.
    bool begin_frame();
    // The back buffer, valid as long as the display; its pixels are those of the last frame until
    // drawn over.
    PixelBuffer* back_buffer() const;
    // Presents the back buffer (flags 0) and ends the frame; the back buffer keeps its pixels.
    // False without a begun frame.
    bool swap(std::uint32_t flags);

    HWND window() const { return m_window; }
    DisplayParameters const& parameters() const { return m_parameters; }

private:
    Display(HWND window, DisplayParameters const& parameters, std::unique_ptr<PixelBuffer> back);

    HWND m_window;
    DisplayParameters m_parameters;
    std::unique_ptr<PixelBuffer> m_back;
    bool m_in_frame = false;
};

namespace device {

// Test controls of the kit (the program never calls these).
// Every buffer made from now on has `pixels` unused pixels after each row (pitch = 2 × (width +
// pixels)), filled with a guard pattern; 0 packs the rows again.
void set_pixel_buffer_padding(int pixels);
// Every buffer made from now on starts with this pixel everywhere instead of 0, so a test can
// tell a pixel that was written from one that was not.
void set_pixel_buffer_fill(std::uint16_t pixel);
// Whether the guard pixels after every row of the buffer are still untouched.
bool pixel_buffer_padding_intact(PixelBuffer const& buffer);
// The number of buffers made and not yet deleted.
int live_pixel_buffers();

} // namespace device
