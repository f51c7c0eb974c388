// The direct display, the device's screen, BitBlt and screenshots.
#include "window_fixture.h"

#include <device/control.h>
#include <device/display.h>
#include <device/gdi.h>
#include <device/window_control.h>

#include <cstdio>

namespace test {
namespace {

using DisplayScreenTest = WindowTest;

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
    EXPECT_EQ(Display::Create(nullptr, parameters), nullptr);
}

TEST_F(DisplayScreenTest, BitBltToAWindowPresentsAtItsPlaceAndTheScreenReadsBack)
{
    device::set_config("screen_width", "100");
    device::set_config("screen_height", "80");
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
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(BitBlt(copy->dc(), 0, 0, 100, 80, screen, 0, 0, SRCCOPY));
    ReleaseDC(nullptr, screen);
    auto row = [&](int y) { return reinterpret_cast<std::uint16_t*>(reinterpret_cast<char*>(copy->pixels) + y * copy->pitch); };
    EXPECT_EQ(row(20)[5], 0xABCD);
    EXPECT_EQ(row(10)[5], 0x0000);
    EXPECT_FALSE(BitBlt(copy->dc(), 0, 0, 1, 1, buffer->dc(), 0, 0, 0x00EE0086)); // only SRCCOPY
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
    EXPECT_EQ(surface->pixels[255], 0x4321);
    EXPECT_EQ(device::presenter_name(), "headless");
}

TEST_F(DisplayScreenTest, AScreenshotConvertsBackExactly)
{
    device::ScreenFrame frame;
    frame.width = 64;
    frame.height = 32;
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
    std::fclose(junk);
    EXPECT_FALSE(device::read_frame_png(device.root() + "/junk.png", back));
}

} // namespace
} // namespace test
