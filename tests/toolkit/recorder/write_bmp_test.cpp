#include "toolkit/graphics/pixel_fixture.h"

#include <toolkit/graphics/bmp.h>
#include <toolkit/recorder/write_bmp.h>

#include <foundation/stream/blob_input_stream.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace gfx_test;

// Takes the bytes written until its budget runs out; the write that crosses it is cut short.
struct BudgetWriter {
    int budget = 1 << 30;
    bool cut_short = false;
    int writes_after_short = 0;
    std::string bytes;

    int write(void const* data, int n)
    {
        if (cut_short)
            ++writes_after_short;
        int const taken = n < budget ? n : budget;
        bytes.append(static_cast<char const*>(data), std::size_t(taken));
        budget -= taken;
        cut_short = cut_short || taken < n;
        return taken;
    }
    bool is_open() const { return true; }
};

class WriteBmp : public PitchTest { };

TEST_P(WriteBmp, ReadsBackThroughTheBmpReader)
{
    for (int width : { 1, 2, 3, 241, 16000 }) {
        SCOPED_TRACE(width);
        auto picture = numbered_buffer(width, 4);
        BudgetWriter out;
        ASSERT_TRUE(write_bmp(*picture, out));
        ASSERT_EQ(out.bytes.size(), std::size_t(70 + 4 * bmp_stride(width)));
        // The first row stored is the picture's last.
        EXPECT_EQ(std::uint8_t(out.bytes[70]), pixel_at(*picture, 0, 3) & 0xFF);
        EXPECT_EQ(std::uint8_t(out.bytes[71]), pixel_at(*picture, 0, 3) >> 8);
        for (std::size_t row = 0; row < 4; ++row) {
            std::size_t const end = 70 + (row + 1) * std::size_t(bmp_stride(width));
            for (std::size_t i = 70 + row * std::size_t(bmp_stride(width)) + 2 * std::size_t(width); i < end; ++i)
                EXPECT_EQ(out.bytes[i], 0) << "padding";
        }
        BlobInputStream in(Blob(int(out.bytes.size()), out.bytes.data()));
        auto back = read_bmp(in);
        ASSERT_TRUE(back);
        EXPECT_EQ(rows_of(*back), rows_of(*picture));
    }
}

INSTANTIATE_TEST_SUITE_P(Pitches, WriteBmp, ::testing::ValuesIn(paddings), padding_name);

TEST(WriteBmpShortWrites, FailAtTheFirstShortWrite)
{
    // 70 + 600 × 484 bytes: more than one block.
    auto picture = numbered_buffer(241, 600);
    int const total = 70 + 600 * 484;
    for (int budget : { 0, 69, 70, 71, 65535, 65536, 65537, total - 1 }) {
        SCOPED_TRACE(budget);
        BudgetWriter out;
        out.budget = budget;
        EXPECT_FALSE(write_bmp(*picture, out));
        EXPECT_EQ(out.bytes.size(), std::size_t(budget));
        EXPECT_EQ(out.writes_after_short, 0);
    }
    BudgetWriter exact;
    exact.budget = total;
    EXPECT_TRUE(write_bmp(*picture, exact));
}

} // namespace
