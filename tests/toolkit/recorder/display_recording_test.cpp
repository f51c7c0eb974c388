// The recorder in the window host's frame step, on the device's direct display: the frame recorded
// is the back buffer as the last frame left it, and the frame is then painted over it.
#include "recording_reader.h"

#include "support/test_device.h"

#include <toolkit/recorder/frame_recorder.h>

#include <device/control.h>
#include <device/display.h>
#include <device/window.h>

#include <gtest/gtest.h>

namespace {

using namespace recorder_test;

constexpr char16_t const* class_name = u"RecorderTestClass";

class DisplayRecordingTest : public test::DeviceTest {
protected:
    void SetUp() override
    {
        device::set_module_path(u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
        device::set_config("screen_width", "24");
        device::set_config("screen_height", "32");
        WNDCLASSW window_class {};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.lpszClassName = class_name;
        ASSERT_NE(RegisterClassW(&window_class), 0);
        window = CreateWindowExW(0, class_name, u"recorder", WS_POPUP, 0, 0, 24, 32, nullptr, nullptr, nullptr,
            nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(window);
        UnregisterClassW(class_name, nullptr);
    }

    HWND window { nullptr };
};

void paint(PixelBuffer& buffer, Pixel colour)
{
    for (int y = 0; y < buffer.height; ++y) {
        Pixel* row = pixel_row(buffer, y);
        for (int x = 0; x < buffer.width; ++x)
            row[x] = colour;
    }
}

TEST_F(DisplayRecordingTest, EachFrameRecordsWhatTheLastOneLeftInTheBackBuffer)
{
    DisplayParameters parameters;
    auto display = Display::Create(window, parameters);
    ASSERT_TRUE(display);
    Pixel const colours[] = { 0x001F, 0x07E0, 0xF800 };
    {
        FrameRecorder recorder(create_pixel_buffer(4, 4), u"/Temp/Parvela.exe.zip");
        for (Pixel colour : colours) {
            // The host's step: the recording first, then the frame is begun again and painted.
            ASSERT_TRUE(display->begin_frame());
            recorder.record_frame(*display->back_buffer());
            ASSERT_TRUE(display->begin_frame());
            paint(*display->back_buffer(), colour);
            ASSERT_TRUE(display->swap(0));
        }
    }
    Recording got = read_recording(device::host_path(u"\\Temp\\Parvela.exe.zip"));
    ASSERT_EQ(got.unreadable, "");
    ASSERT_EQ(got.frames.size(), 3u);
    EXPECT_EQ(got.frames["00000.bmp"].width, 24);
    EXPECT_EQ(got.frames["00000.bmp"].height, 32);
    EXPECT_EQ(got.frames["00000.bmp"].pixels, std::vector<std::uint16_t>(24 * 32, 0)) << "nothing painted yet";
    EXPECT_EQ(got.frames["00001.bmp"].pixels, std::vector<std::uint16_t>(24 * 32, colours[0]));
    EXPECT_EQ(got.frames["00002.bmp"].pixels, std::vector<std::uint16_t>(24 * 32, colours[1]));
}

} // namespace
