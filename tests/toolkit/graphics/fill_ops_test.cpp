#include <toolkit/graphics/fill_ops.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// A row of pixels at a chosen 32-bit alignment: slot 0 of the row starts a 32-bit word.
struct AlignedRow {
    explicit AlignedRow(std::size_t pixels, Pixel fill)
        : words((pixels + 1) / 2 + 1)
    {
        for (std::size_t i = 0; i < pixels; ++i)
            at(i) = fill;
    }
    Pixel* data() { return reinterpret_cast<Pixel*>(words.data()); }
    Pixel& at(std::size_t i) { return data()[i]; }

    std::vector<std::uint32_t> words;
};

// Short runs take lone pixels and words, long ones go block-wise from a 16-byte boundary, and a
// colour of two equal bytes is a byte fill: every way must stop exactly at the run's ends.
TEST(SolidFill, FillsExactlyTheRunAtEveryAlignment)
{
    std::size_t const lengths[] = { 0, 1, 2, 3, 4, 5, 6, 63, 64, 65, 71, 72, 100, 203 };
    for (Pixel colour : { Pixel(0x1234), Pixel(0x5A5A), Pixel(0x0000) }) {
        SolidFillOp op(colour);
        for (std::size_t start = 0; start < 9; ++start) {
            for (std::size_t length : lengths) {
                std::size_t const size = start + length + 3;
                AlignedRow row(size, 0xEEEE);
                op.apply(row.data() + start, row.data() + start + length);
                for (std::size_t i = 0; i < size; ++i) {
                    bool inside = i >= start && i < start + length;
                    ASSERT_EQ(row.at(i), inside ? colour : 0xEEEE) << "colour " << colour << " start " << start
                                                                   << " length " << length << " pixel " << i;
                }
            }
        }
    }
}

TEST(FadeFill, LevelsMapToSeventeenSteps)
{
    struct Case {
        int level;
        int index;
    };
    Case const cases[] = { { 0, 0 }, { 7, 0 }, { 8, 1 }, { 23, 1 }, { 24, 2 }, { 128, 8 }, { 247, 15 }, { 248, 16 },
        { 256, 16 }, { 1000, 16 }, { -5, 0 }, { -100, 0 }, { INT_MAX, 16 }, { INT_MIN, 0 } };
    for (auto const& c : cases)
        EXPECT_EQ(FadeFillOp(c.level).index(), c.index) << "level " << c.level;
}

TEST(FadeFill, WhiteThroughEveryStep)
{
    Pixel const expected[17] = { 0x0000, 0x0861, 0x18E3, 0x3186, 0x39E7, 0x4AA9, 0x630C, 0x738E, 0x7BEF, 0x8CB1,
        0x9D33, 0xA594, 0xC618, 0xCE79, 0xE71C, 0xF79E, 0xFFFF };
    for (int index = 0; index <= 16; ++index) {
        AlignedRow row(3, 0xFFFF);
        FadeFillOp(index * 16).apply(row.data(), row.data() + 3);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(row.at(i), expected[index]) << "index " << index << " pixel " << i;
    }
}

// Each step per channel, from the shifts alone: c is a 5-bit red or blue or a 6-bit green value;
// lift is what the added constant puts into that channel (1 for red and blue, 3 for green).
using ChannelRule = std::function<int(int c, int lift)>;

std::vector<ChannelRule> const channel_rules {
    [](int, int) { return 0; },
    [](int c, int) { return c / 16; },
    [](int c, int) { return c / 8; },
    [](int c, int) { return c / 4 - c / 16; },
    [](int c, int) { return c / 4; },
    [](int c, int lift) { return c / 4 + c / 16 + lift; },
    [](int c, int) { return c / 2 - c / 8; },
    [](int c, int) { return c / 2 - c / 16; },
    [](int c, int) { return c / 2; },
    [](int c, int lift) { return c / 2 + c / 16 + lift; },
    [](int c, int lift) { return c / 2 + c / 8 + lift; },
    [](int c, int lift) { return c / 2 + c / 8 + c / 16 + lift; },
    [](int c, int) { return c - c / 4; },
    [](int c, int) { return c - c / 4 + c / 16; },
    [](int c, int) { return c - c / 8; },
    [](int c, int) { return c - c / 16; },
    [](int c, int) { return c; },
};

// Every pixel value, two to a word and alone at both ends: no channel bleeds into its neighbour,
// and the halves of a word do not disturb each other.
TEST(FadeFill, EveryPixelEveryStepChannelByChannel)
{
    for (int index = 0; index <= 16; ++index) {
        auto const& rule = channel_rules[std::size_t(index)];
        AlignedRow row(65536 + 2, 0);
        for (std::size_t v = 0; v < 65536; ++v)
            row.at(v + 1) = Pixel(v);
        FadeFillOp(index * 16).apply(row.data() + 1, row.data() + 1 + 65536);
        int wrong = 0;
        for (int v = 0; v < 65536 && wrong < 5; ++v) {
            int expected = rule(v >> 11, 1) << 11 | rule((v >> 5) & 0x3F, 3) << 5 | rule(v & 0x1F, 1);
            if (row.at(std::size_t(v) + 1) != expected) {
                ++wrong;
                ADD_FAILURE() << "index " << index << " pixel " << v << " gave " << row.at(std::size_t(v) + 1)
                              << ", expected " << expected;
            }
        }
        EXPECT_EQ(row.at(0), 0) << "pixel before the run";
        EXPECT_EQ(row.at(65537), 0) << "pixel after the run";
    }
}

} // namespace
