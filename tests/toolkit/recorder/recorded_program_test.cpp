// A whole run recorded: the shell test program (tests/programs/shell_test_app.cpp) started with the
// marker picture in \Temp, driven with `device tap` and `device drag`, and its archive read back.
#include "recording_reader.h"

#include "support/test_device.h"
#include "toolkit/graphics/bmp_writer.h"

#include <toolkit/recorder/frame_recorder.h>

#include <device/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace recorder_test;

constexpr std::uint16_t mark = 0xF81E; // in no colour of the test screen

class RecordedProgramTest : public test::DeviceTest {
protected:
    RecordedProgramTest()
    {
        events = device.root() + "/events.txt";
        setenv("SHELL_TEST_EVENTS", events.c_str(), 1);
        std::filesystem::create_directories(device.host(u"\\Windows"));
        std::filesystem::create_symlink(PARVELA_SHELL_TEST_APP, device.host(u"\\Windows\\shelltest.exe"));
        gfx_test::BmpFile marker { 16, 16, 16, 0, {} };
        marker.rows.assign(16, std::vector<std::uint16_t>(16, mark));
        std::ofstream(device.host(u"\\Temp\\QuorRecordPicture.bmp"), std::ios::binary) << gfx_test::bmp_bytes(marker);
    }
    ~RecordedProgramTest() override { unsetenv("SHELL_TEST_EVENTS"); }

    int tool(std::vector<std::string> const& args) { return test::run_tool(device.root(), args); }
    bool wait_for(std::string const& line) { return test::wait_for_line(events, line); }

    std::string events;
};

TEST_F(RecordedProgramTest, TapAndDragAreRecordedWithTheStylusMark)
{
    ASSERT_EQ(tool({ "launch", "\\Windows\\shelltest.exe" }), 0);
    ASSERT_TRUE(wait_for("ready"));
    ASSERT_EQ(tool({ "tap", "100", "120" }), 0);
    EXPECT_TRUE(wait_for("tap 100 120"));
    // The program makes its frames in its own time: a drag of two seconds gives it, even on a
    // machine busy on every core, the five frames the mark needs to grow and shrink while down.
    ASSERT_EQ(tool({ "drag", "20", "215", "220", "215", "2000" }), 0);
    EXPECT_TRUE(wait_for("drag 200"));
    // `device close` ends the recording: the archive's directory is written as the program ends.
    auto closed = test::run_tool_full(device.root(), { "close", "--wait", "30000" });
    ASSERT_EQ(closed.code, 0) << closed.err;
    EXPECT_EQ(closed.out.rfind("closed ", 0), 0u) << closed.out;
    EXPECT_NE(closed.out.find(": exit code 0\n"), std::string::npos) << closed.out;
    EXPECT_TRUE(wait_for("quit"));

    Recording got = read_recording_marks(device.host(u"\\Temp\\shelltest.exe.zip"), mark);
    ASSERT_EQ(got.unreadable, "");
    EXPECT_EQ(got.bad, std::vector<std::string>());
    ASSERT_GT(got.entries.size(), 10u);
    std::vector<int> sides;
    for (std::size_t i = 0; i < got.entries.size(); ++i) {
        std::u16string const wide = frame_file_name(int(i));
        std::string const name(wide.begin(), wide.end());
        ASSERT_EQ(got.entries[i].name, name) << "frames are numbered from 0 without a gap";
        EXPECT_EQ(got.frames[name].width, 480);
        EXPECT_EQ(got.frames[name].height, 640);
        sides.push_back(got.marks[name].side);
    }
    // While the pen is down the mark grows by 4 a frame to 24 (one and a half times 16) and shrinks
    // back to 16; it is gone once the pen is up.
    int const largest = *std::max_element(sides.begin(), sides.end());
    EXPECT_EQ(largest, 24) << "the drag lasts many frames";
    for (std::size_t i = 1; i < sides.size(); ++i) {
        if (sides[i] == 0 || sides[i - 1] == 0)
            continue;
        EXPECT_EQ(std::abs(sides[i] - sides[i - 1]) % 4, 0) << "frame " << i;
        EXPECT_LE(std::abs(sides[i] - sides[i - 1]), 4) << "frame " << i;
    }
    std::vector<int> marked;
    std::copy_if(sides.begin(), sides.end(), std::back_inserter(marked), [](int side) { return side > 0; });
    auto const top = std::find(marked.begin(), marked.end(), 24);
    ASSERT_TRUE(top - marked.begin() >= 2 && marked.end() - top >= 3);
    EXPECT_EQ(std::vector<int>(top - 2, top + 3), (std::vector<int> { 16, 20, 24, 20, 16 }));
    EXPECT_EQ(sides.back(), 0) << "the pen is up at the end";
}

} // namespace
