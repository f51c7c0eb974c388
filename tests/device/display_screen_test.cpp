// The direct display, the device's screen, BitBlt and screenshots.
#include "window_fixture.h"

#include <device/control.h>
#include <device/display.h>
#include <device/gdi.h>
#include <device/window_control.h>
#include <device/aygshell.h>

#include <cstdio>

namespace test {
namespace {

using DisplayScreenTest = WindowTest;

// Fills a rectangle of a buffer. A negative width or height means the buffer's full size, not what
// remains after x or y, so those defaults go with an origin of 0. Nothing is clipped, and the
// caller must keep the rectangle inside the buffer. Rows are stepped by pitch in bytes, because a
// row can be longer than its pixels.
void fill(PixelBuffer& buffer, std::uint16_t pixel, int x = 0, int y = 0, int width = -1, int height = -1)
{
    width = width < 0 ? buffer.width : width;
    height = height < 0 ? buffer.height : height;
    for (int row = y; row < y + height; ++row) {
        auto* line = reinterpret_cast<std::uint16_t*>(reinterpret_cast<char*>(buffer.pixels) + row * buffer.pitch);
        for (int column = x; column < x + width; ++column)
            line[column] = pixel;
    }
}

// Frames, unlike buffers, have no pitch: rows follow each other directly, so in a frame 240 wide
// the pixel (12, 22) is at 22 * 240 + 12 = 5292. The coordinates are not checked.
std::uint16_t at(device::ScreenFrame const& frame, int x, int y)
{
    return frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)];
}

TEST_F(DisplayScreenTest, SwapPresentsTheBackBufferAndKeepsItsPixels)
{
    device::set_config("screen_width", "240");
    device::set_config("screen_height", "320");
    HWND window = make_window();
    EXPECT_EQ(device::last_presented_frame().width, 0); // nothing presented yet
    // Create writes back what it really uses: the zero size becomes the screen's 240 x 320 and the
    // swap effect 7 becomes 1, while the orientation stays 2.
    DisplayParameters parameters { 0, 0, 2, 7 };
    auto display = Display::Create(window, parameters);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(parameters.width, 240);
    EXPECT_EQ(parameters.height, 320);
    EXPECT_EQ(parameters.orientation, 2);
    EXPECT_EQ(parameters.swap_effect, 1);
    EXPECT_FALSE(display->swap(0)); // no frame begun
    ASSERT_TRUE(display->begin_frame());
    ASSERT_TRUE(display->begin_frame()); // twice in one frame is harmless
    // This pointer is used again after the swap, so the test also relies on the back buffer
    // staying in place from frame to frame.
    PixelBuffer* back = display->back_buffer();
    fill(*back, 0x1234);
    fill(*back, 0xF800, 10, 20, 5, 5);
    ASSERT_TRUE(display->swap(0));
    auto frame = device::last_presented_frame();
    ASSERT_EQ(frame.width, 240);
    EXPECT_EQ(at(frame, 0, 0), 0x1234);
    EXPECT_EQ(at(frame, 12, 22), 0xF800);
    EXPECT_EQ(device::main_window(), window);
    // The next frame starts from the last one's pixels.
    EXPECT_EQ(reinterpret_cast<std::uint16_t*>(reinterpret_cast<char*>(back->pixels) + 22 * back->pitch)[12], 0xF800);
    display->begin_frame();
    // One pixel is drawn in this frame, so the 0xF800 found at (12, 22) afterwards can have come
    // from the frame before.
    fill(*back, 0x07E0, 0, 0, 1, 1);
    display->swap(0);
    auto next = device::last_presented_frame();
    EXPECT_GT(next.serial, frame.serial);
    EXPECT_EQ(at(next, 0, 0), 0x07E0);
    EXPECT_EQ(at(next, 12, 22), 0xF800);

    device::fail("Display::begin_frame", 1);
    EXPECT_FALSE(display->begin_frame());
    device::fail("Display::Create", 1);
    EXPECT_EQ(Display::Create(window, parameters), nullptr);
    // The single failure was spent on the call above; this null comes from the missing window.
    EXPECT_EQ(Display::Create(nullptr, parameters), nullptr);
}

TEST_F(DisplayScreenTest, BitBltToAWindowPresentsAtItsPlaceAndTheScreenReadsBack)
{
    device::set_config("screen_width", "100");
    device::set_config("screen_height", "80");
    // The window covers screen rows 20 to 59, which leaves black rows above and below it to test
    // against.
    HWND window = CreateWindowExW(0, class_name.c_str(), u"", WS_VISIBLE, 0, 20, 100, 40, nullptr, nullptr, nullptr, nullptr);
    windows.push_back(window);
    auto buffer = create_gdi_pixel_buffer(100, 60); // taller than the window: cut at its bottom
    ASSERT_NE(buffer, nullptr);
    fill(*buffer, 0xABCD);
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(window, &paint);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(BitBlt(dc, 0, 0, 100, 60, buffer->dc(), 0, 0, SRCCOPY));
    EndPaint(window, &paint);
    auto frame = device::last_presented_frame();
    ASSERT_EQ(frame.height, 80);
    EXPECT_EQ(at(frame, 5, 19), 0x0000); // above the window: black
    EXPECT_EQ(at(frame, 5, 20), 0xABCD);
    EXPECT_EQ(at(frame, 99, 59), 0xABCD);
    EXPECT_EQ(at(frame, 5, 60), 0x0000); // below the window

    // The screen's context reads the last presented frame, as capture_desktop does.
    auto copy = create_gdi_pixel_buffer(100, 80);
    // A null window gives the context of the whole screen, so the copy is in screen coordinates
    // and the window's first row is row 20 there.
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(BitBlt(copy->dc(), 0, 0, 100, 80, screen, 0, 0, SRCCOPY));
    ReleaseDC(nullptr, screen);
    auto row = [&](int y) { return reinterpret_cast<std::uint16_t*>(reinterpret_cast<char*>(copy->pixels) + y * copy->pitch); };
    EXPECT_EQ(row(20)[5], 0xABCD);
    EXPECT_EQ(row(10)[5], 0x0000);
    EXPECT_FALSE(BitBlt(copy->dc(), 0, 0, 1, 1, buffer->dc(), 0, 0, 0x00EE0086)); // only SRCCOPY
}

// A GDI frame holds the shell's bands: the menu bar while shown and the input panel while up, each
// one plain colour, over the window and its children; a lowered panel gives its rows back.
TEST_F(DisplayScreenTest, GdiFramesShowTheMenuBarAndTheInputPanelWhileUp)
{
    device::set_config("screen_width", "100");
    device::set_config("screen_height", "200");
    // The bar starts at 200 - 26 = 174 and the panel, which sits on it, at 174 - 80 = 94.
    device::set_config("dpi", "96"); // menu bar 26, input panel 80: the panel spans rows 94 to 173
    HWND window = CreateWindowExW(0, class_name.c_str(), u"", WS_VISIBLE, 0, 0, 100, 200, nullptr, nullptr, nullptr, nullptr);
    windows.push_back(window);
    // Covers the target's client area with one colour. The checks read the last presented frame,
    // so each change of the bar or the panel is followed by a paint before its rows are looked at.
    auto paint = [&](HWND target, std::uint16_t pixel) {
        RECT client {};
        GetClientRect(target, &client);
        auto buffer = create_gdi_pixel_buffer(client.right, client.bottom);
        fill(*buffer, pixel);
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(target, &ps);
        EXPECT_TRUE(BitBlt(dc, 0, 0, client.right, client.bottom, buffer->dc(), 0, 0, SRCCOPY));
        EndPaint(target, &ps);
    };
    // Reads the rows from "from" up to but not including "to", so 174 to 200 gives the bar's 26
    // rows.
    auto column = [](int x, int from, int to) {
        auto frame = device::last_presented_frame();
        std::vector<std::uint16_t> pixels;
        for (int y = from; y < to; ++y)
            pixels.push_back(at(frame, x, y));
        return pixels;
    };
    // Needs at least one pixel, since front() of an empty vector is undefined.
    auto plain = [](std::vector<std::uint16_t> const& pixels) {
        return std::vector<std::uint16_t>(pixels.size(), pixels.front()) == pixels;
    };

    paint(window, 0xABCD); // no bar yet: the window everywhere
    EXPECT_EQ(column(50, 0, 200), std::vector<std::uint16_t>(200, 0xABCD));

    SHMENUBARINFO bar {};
    bar.cbSize = sizeof bar;
    bar.hwndParent = window;
    bar.dwFlags = SHCMBF_EMPTYBAR;
    ASSERT_TRUE(SHCreateMenuBar(&bar));
    paint(window, 0xABCD);
    // The bar's colour is not fixed here: it has to be uniform and differ from the window's, and
    // is kept to compare with later frames.
    auto const bar_rows = column(99, 174, 200);
    EXPECT_TRUE(plain(bar_rows));
    EXPECT_NE(bar_rows.front(), 0xABCD);
    EXPECT_EQ(column(0, 0, 174), std::vector<std::uint16_t>(174, 0xABCD));

    SIPINFO sip {};
    sip.cbSize = sizeof sip;
    sip.fdwFlags = SIPF_ON;
    ASSERT_TRUE(SHSipInfo(SPI_SETSIPINFO, 0, &sip, 0));
    paint(window, 0xABCD);
    // The child takes rows 80 to 119 and the panel begins at 94, so 14 rows of the child stay
    // visible and the rest must be covered.
    HWND child = CreateWindowExW(0, class_name.c_str(), u"", WS_CHILD | WS_VISIBLE, 0, 80, 100, 40, window, nullptr, nullptr, nullptr);
    paint(child, 0x1111); // a child under the panel: the panel stays on top
    auto const panel_rows = column(50, 94, 174);
    EXPECT_TRUE(plain(panel_rows));
    EXPECT_NE(panel_rows.front(), 0xABCD);
    EXPECT_NE(panel_rows.front(), 0x1111);
    EXPECT_NE(panel_rows.front(), bar_rows.front());
    EXPECT_EQ(column(50, 174, 200), bar_rows);
    EXPECT_EQ(column(50, 80, 94), std::vector<std::uint16_t>(14, 0x1111));
    EXPECT_EQ(column(50, 0, 80), std::vector<std::uint16_t>(80, 0xABCD));

    // The child has to go first: a parent's painting is clipped around its children, and rows 80
    // to 119 would not take the window's colour.
    DestroyWindow(child);
    // Setting the state without SIPF_ON lowers the panel.
    sip.fdwFlags = 0;
    ASSERT_TRUE(SHSipInfo(SPI_SETSIPINFO, 0, &sip, 0));
    paint(window, 0xABCD);
    EXPECT_EQ(column(50, 0, 174), std::vector<std::uint16_t>(174, 0xABCD));
    EXPECT_EQ(column(50, 174, 200), bar_rows);

    // SHCreateMenuBar stored the bar's window in hwndMB.
    ShowWindow(bar.hwndMB, SW_HIDE); // a hidden bar is not drawn
    paint(window, 0xABCD);
    EXPECT_EQ(column(50, 0, 200), std::vector<std::uint16_t>(200, 0xABCD));
}

TEST_F(DisplayScreenTest, GdiSurfacesOutliveTheDisplay)
{
    HWND window = make_window();
    DisplayParameters parameters;
    auto display = Display::Create(window, parameters);
    auto surface = create_gdi_pixel_buffer(16, 16);
    ASSERT_NE(surface, nullptr);
    display.reset();
    fill(*surface, 0x4321); // still there to draw on
    // Index 255 is the last pixel, 15 * 16 + 15, which holds because the rows of this surface are
    // packed.
    EXPECT_EQ(surface->pixels[255], 0x4321);
    EXPECT_EQ(device::presenter_name(), "headless");
}

TEST_F(DisplayScreenTest, AScreenshotConvertsBackExactly)
{
    device::ScreenFrame frame;
    frame.width = 64;
    frame.height = 32;
    // The sum is cut to 16 bits and wraps many times over the 2048 pixels, which spreads the
    // values over high and low bits; i = 8 gives 296 + 4099 = 4395. The first two pixels are then
    // replaced by the extremes, all bits set and none.
    for (int i = 0; i < 64 * 32; ++i)
        frame.pixels.push_back(std::uint16_t(i * 37 + (i >> 3) * 4099)); // every channel's values
    frame.pixels[0] = 0xFFFF;
    frame.pixels[1] = 0x0000;
    auto path = device.root() + "/shot.png";
    ASSERT_TRUE(device::write_frame_png(frame, path));
    device::ScreenFrame back;
    ASSERT_TRUE(device::read_frame_png(path, back));
    EXPECT_EQ(back.width, 64);
    EXPECT_EQ(back.height, 32);
    EXPECT_EQ(back.pixels, frame.pixels);
    EXPECT_FALSE(device::read_frame_png(device.root() + "/missing.png", back));
    std::FILE* junk = std::fopen((device.root() + "/junk.png").c_str(), "wb");
    std::fputs("not a picture", junk);
    // Closing flushes the text to disk; before that the reader could find an empty file and refuse
    // it for another reason than its content.
    std::fclose(junk);
    EXPECT_FALSE(device::read_frame_png(device.root() + "/junk.png", back));
}

} // namespace
} // namespace test
