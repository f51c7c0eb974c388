#include "recording_reader.h"

#include "support/test_device.h"
#include "toolkit/graphics/bmp_writer.h"
#include "toolkit/graphics/pixel_fixture.h"

#include <toolkit/recorder/frame_recorder.h>

#include <foundation/log/fatal.h>

#include <device/control.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace recorder_test;
using gfx_test::make_buffer;
using gfx_test::numbered_buffer;

constexpr char16_t const* archive_path = u"\\Temp\\Parvela.exe.zip";
constexpr Pixel background = 0x1234;
constexpr Pixel mark = 0xFFE0;

class FrameRecorderTest : public test::DeviceTest {
protected:
    void SetUp() override { device::set_module_path(u"\\Program Files\\Quor\\Parvela\\Parvela.exe"); }
    void TearDown() override { set_fatal_error_hook(nullptr); }

    void write_marker(std::uint16_t bit_count, int side, Pixel pixel)
    {
        gfx_test::BmpFile file { side, side, bit_count, 0, {} };
        file.rows.assign(std::size_t(side), std::vector<std::uint16_t>(std::size_t(side), pixel));
        std::ofstream(device.host(FrameRecorder::marker_path), std::ios::binary) << gfx_test::bmp_bytes(file);
    }

    Recording recording() { return read_recording(device.host(archive_path)); }
};

std::vector<std::uint16_t> top_down(PixelBuffer const& buffer)
{
    std::vector<std::uint16_t> pixels;
    for (auto const& row : gfx_test::rows_of(buffer))
        pixels.insert(pixels.end(), row.begin(), row.end());
    return pixels;
}

std::string name_of_frame(int counter)
{
    std::u16string const name = frame_file_name(counter);
    return std::string(name.begin(), name.end());
}

std::vector<std::string> names_of(Recording const& recording)
{
    std::vector<std::string> names;
    for (auto const& entry : recording.entries)
        names.push_back(entry.name);
    return names;
}

TEST_F(FrameRecorderTest, RecordsEveryFrameAsABottomUpBmpOfTheArchive)
{
    write_marker(16, 8, mark);
    auto recorder = FrameRecorder::switch_on();
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->stylus_natural_size(), 8);
    EXPECT_EQ(recorder->stylus_grow_size(), 12);

    // Odd widths need zero bytes after each row; every pixel tells where it came from.
    auto odd = numbered_buffer(241, 3);
    auto small = numbered_buffer(3, 2);
    auto screen = make_buffer(240, 320, background);
    recorder->record_frame(*odd);
    recorder->record_frame(*small);
    recorder->record_frame(*screen);
    EXPECT_EQ(recorder->frame_counter(), 3);
    recorder.reset();

    Recording got = recording();
    ASSERT_EQ(got.unreadable, "");
    EXPECT_EQ(got.bad, std::vector<std::string>());
    EXPECT_EQ(got.comment, "no comment");
    EXPECT_EQ(names_of(got), (std::vector<std::string> { "00000.bmp", "00001.bmp", "00002.bmp" }));
    for (auto const& entry : got.entries) {
        EXPECT_EQ(entry.method, 8) << "deflated";
        EXPECT_EQ(entry.comment, "no comment");
    }
    EXPECT_EQ(got.frames["00000.bmp"].pixels, top_down(*odd));
    EXPECT_EQ(got.frames["00001.bmp"].pixels, top_down(*small));
    EXPECT_EQ(got.frames["00002.bmp"].file_size, 153670);
    EXPECT_EQ(got.frames["00002.bmp"].pixels, top_down(*screen));

    // 241 × 3: stride 484, image 1452 bytes, file 1522 bytes.
    EXPECT_EQ(got.headers["00000.bmp"],
        "424d" "f2050000" "0000" "0000" "46000000" "28000000" "f1000000" "03000000" "0100" "1000"
        "03000000" "ac050000" "120b0000" "120b0000" "00000000" "00000000" "00f80000" "e0070000"
        "1f000000" "00000000");
}

TEST_F(FrameRecorderTest, FrameFilesHaveFiveDigitsAtLeast)
{
    struct Case {
        int counter;
        char16_t const* name;
    };
    for (Case c : { Case { 0, u"00000.bmp" }, { 7, u"00007.bmp" }, { 99999, u"99999.bmp" },
             { 100000, u"100000.bmp" }, { 123456, u"123456.bmp" } })
        EXPECT_EQ(frame_file_name(c.counter), c.name) << c.counter;
}

TEST_F(FrameRecorderTest, TheFrameAfter99999IsStoredWithSixDigits)
{
    // The number only grows by recording, so 100,001 frames of one pixel are recorded.
    auto frame = make_buffer(1, 1, background);
    {
        FrameRecorder recorder(make_buffer(4, 4, mark), archive_path);
        for (int i = 0; i <= 100000; ++i)
            recorder.record_frame(*frame);
        EXPECT_EQ(recorder.frame_counter(), 100001);
    }
    Recording got = read_recording(device.host(archive_path), true);
    ASSERT_EQ(got.unreadable, "");
    EXPECT_EQ(got.bad, std::vector<std::string>());
    ASSERT_EQ(got.entries.size(), 100001u) << "more entries than the 16-bit count of a plain zip directory";
    EXPECT_EQ(got.entries[99999].name, "99999.bmp");
    EXPECT_EQ(got.entries[100000].name, "100000.bmp");
}

TEST_F(FrameRecorderTest, AMissingOrEightBitMarkerLeavesTheRecorderOff)
{
    EXPECT_FALSE(FrameRecorder::switch_on()) << "no marker";
    write_marker(8, 8, 0x0101);
    EXPECT_FALSE(FrameRecorder::switch_on()) << "8-bit marker";
    EXPECT_FALSE(std::filesystem::exists(device.host(archive_path))) << "no archive is made";
}

TEST_F(FrameRecorderTest, FailingFileCallsLoseFramesButRecordingGoesOn)
{
    auto frame = make_buffer(4, 4, background);
    {
        device::fail("CreateFileW");
        FrameRecorder recorder(make_buffer(4, 4, mark), archive_path);
        device::clear_failures();
        recorder.record_frame(*frame);
        recorder.record_frame(*frame);
        EXPECT_EQ(recorder.frame_counter(), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(device.host(archive_path)));

    {
        FrameRecorder recorder(make_buffer(4, 4, mark), archive_path);
        recorder.record_frame(*frame);
        device::fail("WriteFile");
        recorder.record_frame(*frame);
        EXPECT_EQ(recorder.frame_counter(), 2);
        device::clear_failures();
    }
}

TEST_F(FrameRecorderTest, ZipWriterAddsTheFoldersOfANameOnce)
{
    {
        ZipWriter zip(u"/Temp/folders.zip");
        EXPECT_TRUE(zip.is_open());
        for (char16_t const* name : { u"a\\b\\c.txt", u"a/d.txt", u"top.txt" }) {
            EXPECT_TRUE(zip.add_file(name));
            EXPECT_EQ(zip.write("xyz", 3), 3);
        }
    }
    Recording got = read_recording(device.host(u"\\Temp\\folders.zip"));
    ASSERT_EQ(got.unreadable, "");
    EXPECT_EQ(names_of(got), (std::vector<std::string> { "a/", "a/b/", "a/b/c.txt", "a/d.txt", "top.txt" }));

    ZipWriter closed(u"/Temp/closed.zip");
    closed.close();
    EXPECT_FALSE(closed.add_file(u"late.txt"));
    EXPECT_EQ(closed.write("x", 1), 0);
}

// The stylus mark in each recorded frame: its side (the mark is square) and its centre.
struct Mark {
    int side = 0;
    int left = 0;
    int top = 0;
};

Mark mark_in(Frame const& frame)
{
    Mark found;
    int right = -1, bottom = -1;
    found.left = frame.width;
    found.top = frame.height;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (frame.at(x, y) != mark)
                continue;
            found.left = std::min(found.left, x);
            found.top = std::min(found.top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    found.side = right - found.left + 1;
    EXPECT_EQ(bottom - found.top + 1, found.side) << "square";
    return found;
}

TEST_F(FrameRecorderTest, TheStylusMarkGrowsAndShrinksByFourPixelsAFrame)
{
    write_marker(16, 16, mark);
    auto recorder = FrameRecorder::switch_on();
    ASSERT_TRUE(recorder);
    auto record = [&] {
        // The application paints every recorded frame anew before the next one.
        auto frame = make_buffer(100, 100, background);
        recorder->record_frame(*frame);
    };

    record(); // pen up: no mark
    recorder->on_pen_press({ 50, 40, FrameRecorder::pen_time(1000), 0, true, false });
    for (int i = 0; i < 10; ++i)
        record();
    recorder->on_pen_move(30, 60);
    record();
    recorder->on_pen_lift(30, 60);
    record();
    record();
    // A press at the corner: the square is clipped to the frame.
    recorder->on_pen_press({ 0, 0, 0, 0, true, false });
    for (int i = 0; i < 5; ++i)
        record();
    recorder.reset();

    Recording got = recording();
    ASSERT_EQ(got.unreadable, "");
    ASSERT_EQ(got.frames.size(), 19u);
    std::vector<int> sides;
    for (int i = 0; i < 19; ++i)
        sides.push_back(mark_in(got.frames[name_of_frame(i)]).side);
    // Down at 50, 40: 0 to 24 (one and a half times 16) by 4, back to 16, then it follows the pen;
    // up for two frames; down at the corner, growing again from 16, half of each square visible.
    EXPECT_EQ(sides, (std::vector<int> { 0, 0, 4, 8, 12, 16, 20, 24, 20, 16, 16, 16, 0, 0, 8, 10, 12, 10, 8 }));

    Mark at_rest = mark_in(got.frames["00010.bmp"]);
    EXPECT_EQ(at_rest.left, 50 - 8);
    EXPECT_EQ(at_rest.top, 40 - 8);
    Mark moved = mark_in(got.frames["00011.bmp"]);
    EXPECT_EQ(moved.left, 30 - 8);
    EXPECT_EQ(moved.top, 60 - 8);
    EXPECT_EQ(FrameRecorder::pen_time(1000), 160);
}

TEST_F(FrameRecorderTest, AFatalErrorMidRecordingLeavesAReadableArchive)
{
    // The forked child records through this process's phone.
    GTEST_FLAG_SET(death_test_style, "fast");
    write_marker(16, 4, mark);
    auto frame = numbered_buffer(5, 3);
    for (bool hooked : { true, false }) {
        SCOPED_TRACE(hooked ? "hooked" : "not hooked");
        EXPECT_EXIT(
            {
                auto recorder = FrameRecorder::switch_on();
                if (hooked)
                    recorder->set_fatal_error_hook();
                for (int i = 0; i < 3; ++i)
                    recorder->record_frame(*frame);
                fatal_error(u"test", u"mid-recording");
            },
            ::testing::ExitedWithCode(0), "");
        Recording got = recording();
        if (!hooked) {
            EXPECT_NE(got.unreadable, "") << "without the hook the directory is never written";
            continue;
        }
        ASSERT_EQ(got.unreadable, "");
        EXPECT_EQ(got.bad, std::vector<std::string>());
        EXPECT_EQ(names_of(got), (std::vector<std::string> { "00000.bmp", "00001.bmp", "00002.bmp" }));
        EXPECT_EQ(got.frames["00002.bmp"].pixels, top_down(*frame)) << "the open entry was closed whole";
    }
}

TEST_F(FrameRecorderTest, TheHookIsTheRecordersOnlyWhileItHoldsIt)
{
    auto first = std::make_unique<FrameRecorder>(make_buffer(4, 4, mark), u"/Temp/first.zip");
    EXPECT_EQ(fatal_error_hook(), nullptr);
    first->set_fatal_error_hook();
    FatalErrorHook const hook = fatal_error_hook();
    EXPECT_NE(hook, nullptr);
    first->clear_fatal_error_hook();
    EXPECT_EQ(fatal_error_hook(), nullptr);

    // A recorder deleted while it holds the hook gives it back.
    first->set_fatal_error_hook();
    first.reset();
    EXPECT_EQ(fatal_error_hook(), nullptr);
    // Another hook is not taken away by a recorder that does not hold it.
    auto other = [] {};
    set_fatal_error_hook(+other);
    FrameRecorder second(make_buffer(4, 4, mark), u"/Temp/second.zip");
    second.clear_fatal_error_hook();
    EXPECT_EQ(fatal_error_hook(), +other);
}

} // namespace
