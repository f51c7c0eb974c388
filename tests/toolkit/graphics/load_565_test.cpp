/*
 * Writes bitmap files into the test device's file system, loads them with load_565 and checks the
 * picture, the number of ReadFile calls and the log. The fixture's write() puts the bytes on the
 * host before a load, and the load names its file without the extension. A failed load is told
 * from a good one by comparing the result with a default Picture.
 */
#include "bmp_writer.h"
#include "pixel_fixture.h"

#include <toolkit/graphics/picture.h>

#include "foundation/platform_test_log.h"
#include "support/test_device.h"

#include <device/control.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace gfx_test;

class Load565 : public test::DeviceTest {
protected:
    void SetUp() override
    {
        device::set_module_path(u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
        test::start_log();
    }
    void TearDown() override { reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 0); }

    void write(std::u16string const& device_path, std::string const& bytes)
    {
        std::filesystem::path host = device.host(device_path);
        std::filesystem::create_directories(host.parent_path());
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before load_565 opens it; binary mode keeps a 0x0A byte from being changed on hosts that
        // translate line ends.
        std::ofstream(host, std::ios::binary) << bytes;
    }
};

TEST_F(Load565, ReadsTheWholeFileIntoAPicture)
{
    write(u"\\Skins\\Bubble.bmp", bmp_bytes({ 3, 2, 16, 0, { { 1, 2, 3 }, { 4, 5, 6 } } }));
    // The file system ignores case.
    Picture picture = load_565(u"\\skins\\bubble");
    EXPECT_NE(picture, Picture());
    EXPECT_EQ(picture.source().name(), u"\\skins\\bubble");
    EXPECT_EQ(picture.source_origin(), Point(0, 0));
    EXPECT_EQ(picture.border_start(), Point(0, 0));
    EXPECT_EQ(picture.border_end(), Point(3, 2));
    EXPECT_EQ(picture.source_end(), Point(3, 2));
    EXPECT_EQ(picture.zoom_shift(), 0);
    EXPECT_EQ(rows_of(*picture.source().buffer()), (Rows { { 4, 5, 6 }, { 1, 2, 3 } }));
    EXPECT_TRUE(test::log_lines().empty());
}

// A small picture is read in one call, not a call a row; one past a megabyte is read from the
// file as it decodes and gives the same picture.
TEST_F(Load565, SmallPicturesAreReadInOneCallLargeOnesRowByRow)
{
    // The first case holds 40 * 30 * 2 = 2400 bytes of pixels, the second 1024 * 520 * 2 =
    // 1,064,960, just over the 1,048,576 of a megabyte.
    struct Case {
        std::int32_t width, height;
        std::uint64_t reads;
    };
    // From the file: the two headers, then each row.
    for (Case const& c : { Case { 40, 30, 1 }, Case { 1024, 520, 2 + 520 } }) {
        SCOPED_TRACE(c.width);
        std::vector<std::vector<std::uint16_t>> rows(std::size_t(c.height), std::vector<std::uint16_t>(std::size_t(c.width)));
        // Each row carries its number in its first pixel and 0xF000 plus that number in its last,
        // so a misplaced row shows at both ends.
        for (std::size_t y = 0; y < rows.size(); ++y)
            rows[y].front() = std::uint16_t(y), rows[y].back() = std::uint16_t(0xF000 + y);
        write(u"\\Skins\\Wide.bmp", bmp_bytes({ c.width, c.height, 16, 0, rows }));
        // Reset after the write, so that the count covers the load alone.
        device::reset_call_counts();
        Picture picture = load_565(u"\\Skins\\Wide");
        EXPECT_EQ(device::call_count("ReadFile"), c.reads);
        ASSERT_NE(picture, Picture());
        Rows const got = rows_of(*picture.source().buffer());
        ASSERT_EQ(got.size(), rows.size());
        // Stored bottom-up: the file's first row is the picture's last.
        EXPECT_EQ(got.back().front(), 0);
        EXPECT_EQ(got.front().back(), 0xF000 + c.height - 1);
        EXPECT_EQ(got.front().size(), std::size_t(c.width));
    }
}

TEST_F(Load565, WhatItCannotReadGivesTheDefaultPictureAndALogLine)
{
    write(u"\\Skins\\deep.bmp", bmp_bytes({ 1, 1, 24, 0, { { 0, 0 } } }));
    // The header promises two rows but only one follows.
    write(u"\\Skins\\short.bmp", bmp_bytes({ 3, 2, 16, 0, { { 1, 2, 3 } } }));
    EXPECT_EQ(load_565(u"\\Skins\\deep"), Picture());
    EXPECT_EQ(load_565(u"\\Skins\\short"), Picture());
    EXPECT_EQ(load_565(u"\\Skins\\missing"), Picture());
    EXPECT_EQ(test::log_lines(), (std::vector<std::u16string> { u"load_565 \\Skins\\deep is not 16bit bitmap",
                                     u"load_565 \\Skins\\short is not 16bit bitmap",
                                     u"load_565 \\Skins\\missing is not 16bit bitmap" }));
}

} // namespace
