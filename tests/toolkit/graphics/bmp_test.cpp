#include "bmp_writer.h"
#include "pixel_fixture.h"

#include <toolkit/graphics/bmp.h>

#include <foundation/stream/blob_input_stream.h>

#include <device/control.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace gfx_test;

// The file with another pixel-data offset written into its header.
std::string with_offset(std::string bytes, std::uint32_t offset)
{
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(10 + i)] = char(offset >> (8 * i) & 0xFF);
    return bytes;
}

std::unique_ptr<PixelBuffer> read(std::string const& bytes)
{
    BlobInputStream stream(Blob(std::int32_t(bytes.size()), bytes.data()));
    return read_bmp(stream);
}

class Bmp : public PitchTest {
protected:
    void TearDown() override
    {
        device::clear_failures();
        PitchTest::TearDown();
    }
};
INSTANTIATE_TEST_SUITE_P(Pitches, Bmp, ::testing::ValuesIn(paddings), padding_name);

TEST_P(Bmp, ReadsRowsInEitherOrder)
{
    struct Case {
        char const* what;
        BmpFile file;
        Rows expected;
    };
    Case const cases[] = {
        // Three pixels make a stride of 8 bytes; the last file row is the top row.
        { "bottom-up, padded rows", { 3, 2, 16, 0, { { 1, 2, 3 }, { 4, 5, 6 } } }, { { 4, 5, 6 }, { 1, 2, 3 } } },
        { "top-down", { 3, -2, 16, 0, { { 1, 2, 3 }, { 4, 5, 6 } } }, { { 1, 2, 3 }, { 4, 5, 6 } } },
        { "rows of whole words", { 2, 3, 16, 0, { { 1, 2 }, { 3, 4 }, { 5, 6 } } }, { { 5, 6 }, { 3, 4 }, { 1, 2 } } },
        { "one pixel wide", { 1, 2, 16, 0, { { 0xF81F }, { 0x1234 } } }, { { 0x1234 }, { 0xF81F } } },
        // Colour masks (or anything) between the headers and the rows are skipped.
        { "rows after a gap", { 2, 1, 16, 66, { { 0xABCD, 0x0102 } } }, { { 0xABCD, 0x0102 } } },
    };
    for (auto const& c : cases) {
        auto buffer = read(bmp_bytes(c.file));
        ASSERT_TRUE(buffer) << c.what;
        EXPECT_EQ(rows_of(*buffer), c.expected) << c.what;
    }
}

// An offset inside the headers does not step back: the rows follow the headers.
TEST_P(Bmp, AnOffsetInsideTheHeadersReadsRowsAfterThem)
{
    for (std::uint32_t offset : { 1u, 20u, 53u }) {
        auto buffer = read(with_offset(bmp_bytes({ 2, 1, 16, 0, { { 7, 8 } } }), offset));
        ASSERT_TRUE(buffer) << "offset " << offset;
        EXPECT_EQ(rows_of(*buffer), (Rows { { 7, 8 } }));
    }
}

TEST_P(Bmp, TheLastRowNeedsNoPadding)
{
    std::string bytes = bmp_bytes({ 3, 2, 16, 0, { { 1, 2, 3 }, { 4, 5, 6 } } });
    bytes.resize(bytes.size() - 2);
    auto buffer = read(bytes);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(rows_of(*buffer), (Rows { { 4, 5, 6 }, { 1, 2, 3 } }));
}

TEST_P(Bmp, RefusesWhatIsNotAWhole16BitPicture)
{
    auto truncated = [](BmpFile const& file, std::size_t cut) {
        std::string bytes = bmp_bytes(file);
        bytes.resize(bytes.size() - cut);
        return bytes;
    };
    BmpFile const good { 3, 2, 16, 0, { { 1, 2, 3 }, { 4, 5, 6 } } };
    auto with = [&](auto change) {
        BmpFile file = good;
        change(file);
        return bmp_bytes(file);
    };
    struct Case {
        char const* what;
        std::string bytes;
    };
    Case const cases[] = {
        { "8 bits", with([](BmpFile& f) { f.bit_count = 8; }) },
        { "24 bits", with([](BmpFile& f) { f.bit_count = 24; }) },
        { "32 bits", with([](BmpFile& f) { f.bit_count = 32; }) },
        { "0 bits", with([](BmpFile& f) { f.bit_count = 0; }) },
        { "width 0", with([](BmpFile& f) { f.width = 0; }) },
        { "negative width", with([](BmpFile& f) { f.width = -3; }) },
        { "height 0", with([](BmpFile& f) { f.stored_height = 0; }) },
        { "width above 16384", with([](BmpFile& f) { f.width = 16385; }) },
        { "height above 16384", with([](BmpFile& f) { f.stored_height = -16385; }) },
        { "most negative height", with([](BmpFile& f) { f.stored_height = INT_MIN; }) },
        { "largest width", with([](BmpFile& f) { f.width = INT_MAX; }) },
        { "16384 square in a small file", with([](BmpFile& f) { f.width = f.stored_height = 16384; }) },
        { "a row short", truncated(good, 8) },
        { "a pixel short", truncated(good, 4) },
        { "a byte short", truncated(good, 3) },
        { "headers only", bmp_bytes({ 3, 2, 16, 0, {} }) },
        { "half a header", truncated(good, good.rows.size() * 8 + 30) },
        { "nothing", "" },
        { "offset past the end", with_offset(bmp_bytes(good), 0x7FFFFFF0) },
        { "offset past the rows", with_offset(bmp_bytes(good), 60) },
    };
    int live = device::live_pixel_buffers();
    for (auto const& c : cases)
        EXPECT_FALSE(read(c.bytes)) << c.what;
    EXPECT_EQ(device::live_pixel_buffers(), live) << "nothing is left behind";
}

TEST_P(Bmp, NoBufferFromTheKitGivesNone)
{
    device::fail("create_pixel_buffer", 1);
    EXPECT_FALSE(read(bmp_bytes({ 1, 1, 16, 0, { { 5 } } })));
    EXPECT_TRUE(read(bmp_bytes({ 1, 1, 16, 0, { { 5 } } })));
}

} // namespace
