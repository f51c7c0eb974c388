#include "pixel_fixture.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/row_loops.h>
#include <toolkit/graphics/span_ops.h>

#include <gtest/gtest.h>

namespace {

using namespace gfx_test;

class RowLoops : public PitchTest { };
INSTANTIATE_TEST_SUITE_P(Pitches, RowLoops, ::testing::ValuesIn(paddings), padding_name);

// Which pixels of a 6 × 4 buffer a fill of (x, y, w, h) under a clip changes.
TEST_P(RowLoops, FillKeepsToRectangleClipAndBuffer)
{
    struct Case {
        int x, y, w, h;
        int left, top, right, bottom;
        Rows expected;
    };
    Case const cases[] = {
        { 1, 1, 3, 2, 0, 0, 6, 4, { { 0, 0, 0, 0, 0, 0 }, { 0, 9, 9, 9, 0, 0 }, { 0, 9, 9, 9, 0, 0 }, { 0, 0, 0, 0, 0, 0 } } },
        // A clip beyond the buffer is held to it.
        { -5, -5, 100, 100, -10, -10, 100, 100, Rows(4, std::vector<Pixel>(6, 9)) },
        // The clip cuts the rectangle on every side.
        { 0, 0, 6, 4, 2, 1, 4, 3, { { 0, 0, 0, 0, 0, 0 }, { 0, 0, 9, 9, 0, 0 }, { 0, 0, 9, 9, 0, 0 }, { 0, 0, 0, 0, 0, 0 } } },
        { 4, 2, 5, 5, 0, 0, 6, 4, { { 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 9, 9 }, { 0, 0, 0, 0, 9, 9 } } },
        // Whole rows in the middle of the buffer.
        { 0, 1, 6, 2, 0, 0, 6, 4, { { 0, 0, 0, 0, 0, 0 }, { 9, 9, 9, 9, 9, 9 }, { 9, 9, 9, 9, 9, 9 }, { 0, 0, 0, 0, 0, 0 } } },
        { -1, 0, 8, 9, 0, 2, 6, 3, { { 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 }, { 9, 9, 9, 9, 9, 9 }, { 0, 0, 0, 0, 0, 0 } } },
        { 1, 1, 0, 3, 0, 0, 6, 4, Rows(4, std::vector<Pixel>(6, 0)) },
        { 1, 1, 3, -1, 0, 0, 6, 4, Rows(4, std::vector<Pixel>(6, 0)) },
        { 1, 1, 3, 2, 3, 3, 3, 3, Rows(4, std::vector<Pixel>(6, 0)) },
        { 7, 0, 3, 2, 0, 0, 6, 4, Rows(4, std::vector<Pixel>(6, 0)) },
    };
    for (auto const& c : cases) {
        auto buffer = make_buffer(6, 4);
        fill_rect(*buffer, c.x, c.y, c.w, c.h, c.left, c.top, c.right, c.bottom, SolidFillOp(9));
        EXPECT_EQ(rows_of(*buffer), c.expected) << "fill " << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST_P(RowLoops, BlitAtANegativePointCopiesTheLowerRightOfTheSource)
{
    auto source = numbered_buffer(20, 20);
    auto destination = make_buffer(30, 30, 0xEEEE);
    blit_rect(*destination, -10, -5, 20, 20, *source, 0, 0, 0, 0, 30, 30, CopySpanOp());
    auto rows = rows_of(*destination);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            Pixel expected = x < 10 && y < 15 ? Pixel((y + 5) * 100 + x + 10) : 0xEEEE;
            ASSERT_EQ(rows[y][x], expected) << x << "," << y;
        }
    }
}

TEST_P(RowLoops, BlitClipsToDestinationClipAndSource)
{
    struct Case {
        int x, y, w, h, source_x, source_y;
        int left, top, right, bottom;
        Rows expected;
    };
    Pixel const e = 0xEEEE;
    Case const cases[] = {
        // The clip cuts the destination; the source moves along.
        { 0, 0, 4, 3, 0, 0, 1, 1, 3, 3, { { e, e, e, e, e }, { e, 101, 102, e, e }, { e, 201, 202, e, e } } },
        // A negative source position is raised to 0; the destination stays put.
        { 1, 0, 3, 2, -2, -1, 0, 0, 5, 3, { { e, 0, 1, 2, e }, { e, 100, 101, 102, e }, { e, e, e, e, e } } },
        // The source ends first.
        { 0, 1, 5, 5, 2, 1, 0, 0, 5, 3, { { e, e, e, e, e }, { 102, 103, e, e, e }, { 202, 203, e, e, e } } },
        { 0, 0, 5, 3, 4, 0, 0, 0, 5, 3, Rows(3, std::vector<Pixel>(5, e)) },
        { 0, 0, 0, 3, 0, 0, 0, 0, 5, 3, Rows(3, std::vector<Pixel>(5, e)) },
        { 0, 0, 3, -2, 0, 0, 0, 0, 5, 3, Rows(3, std::vector<Pixel>(5, e)) },
        // A clip wider than the buffer is held to it.
        { 3, 2, 4, 4, 0, 0, -9, -9, 99, 99, { { e, e, e, e, e }, { e, e, e, e, e }, { e, e, e, 0, 1 } } },
    };
    auto source = numbered_buffer(4, 3);
    for (auto const& c : cases) {
        auto destination = make_buffer(5, 3, e);
        blit_rect(*destination, c.x, c.y, c.w, c.h, *source, c.source_x, c.source_y, c.left, c.top, c.right, c.bottom,
            CopySpanOp());
        EXPECT_EQ(rows_of(*destination), c.expected) << "blit to " << c.x << "," << c.y << " from " << c.source_x
                                                     << "," << c.source_y;
    }
}

// Masking operators get the source position of every run, also where whole rows lie back to back.
TEST_P(RowLoops, BlitPassesTheSourceColumnAndRow)
{
    class Where final : public PixelRuleSpanOp<Where> {
    public:
        Pixel pixel(Pixel, Pixel, std::int32_t column, std::int32_t row) const { return Pixel(row * 100 + column); }
    };
    auto source = make_buffer(8, 8);
    auto destination = make_buffer(3, 2, 0);
    blit_rect(*destination, -1, 0, 4, 2, *source, 2, 5, 0, 0, 3, 2, Where());
    EXPECT_EQ(rows_of(*destination), (Rows { { 503, 504, 505 }, { 603, 604, 605 } }));

    auto narrow = make_buffer(3, 4);
    blit_rect(*destination, 0, 0, 3, 2, *narrow, 0, 2, 0, 0, 3, 2, Where());
    EXPECT_EQ(rows_of(*destination), (Rows { { 200, 201, 202 }, { 300, 301, 302 } }));
}

// Blocks of whole rows: the copy must start at the right rows and stop at the block's end.
TEST_P(RowLoops, BlitOfWholeRowsCopiesTheBlock)
{
    struct Case {
        int y, h, source_y, top, bottom;
        Rows expected;
    };
    Pixel const e = 0xEEEE;
    Case const cases[] = {
        { 1, 2, 0, 0, 4, { { e, e, e }, { 0, 1, 2 }, { 100, 101, 102 }, { e, e, e } } },
        { 0, 4, 2, 0, 4, { { 200, 201, 202 }, { 300, 301, 302 }, { e, e, e }, { e, e, e } } },
        { -1, 9, 0, 1, 3, { { e, e, e }, { 200, 201, 202 }, { 300, 301, 302 }, { e, e, e } } },
    };
    auto source = numbered_buffer(3, 4);
    for (auto const& c : cases) {
        auto destination = make_buffer(3, 4, e);
        blit_rect(*destination, 0, c.y, 3, c.h, *source, 0, c.source_y, 0, c.top, 3, c.bottom, CopySpanOp());
        EXPECT_EQ(rows_of(*destination), c.expected) << "rows from " << c.source_y << " to " << c.y;
    }
}

// A buffer blitted onto itself goes row by row from the top, packed or padded alike.
TEST(RowLoopsPitch, BlitOntoItselfIsTheSameForEveryPitch)
{
    auto shifted = [](int padding, int y, int source_y) {
        device::set_pixel_buffer_padding(padding);
        auto buffer = numbered_buffer(4, 5);
        device::set_pixel_buffer_padding(0);
        blit_rect(*buffer, 0, y, 4, 3, *buffer, 0, source_y, 0, 0, 4, 5, CopySpanOp());
        return rows_of(*buffer);
    };
    // Down: each row is copied after the one above it was overwritten, so the first row repeats.
    Rows const down { { 0, 1, 2, 3 }, { 0, 1, 2, 3 }, { 0, 1, 2, 3 }, { 0, 1, 2, 3 }, { 400, 401, 402, 403 } };
    Rows const up { { 200, 201, 202, 203 }, { 300, 301, 302, 303 }, { 400, 401, 402, 403 }, { 300, 301, 302, 303 },
        { 400, 401, 402, 403 } };
    for (int padding : { 0, 3 }) {
        EXPECT_EQ(shifted(padding, 1, 0), down) << "down, padding " << padding;
        EXPECT_EQ(shifted(padding, 0, 2), up) << "up, padding " << padding;
    }
}

TEST_P(RowLoops, StretchRepeatsEachPixelTwice)
{
    auto source = numbered_buffer(10, 10);
    auto destination = make_buffer(20, 20, 0xEEEE);
    stretch_blit_rect(*destination, 0, 0, 20, 20, *source, 0, 0, 10, 10, 0, 0, 20, 20, CopySpanOp());
    auto rows = rows_of(*destination);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(rows[y][x], Pixel((y / 2) * 100 + x / 2)) << x << "," << y;
    }
}

TEST_P(RowLoops, StretchClipsAndKeepsItsPositions)
{
    auto source = numbered_buffer(4, 4);
    Pixel const e = 0xEEEE;

    // Three columns from column 1 and all four rows into 2 × 2: columns 1 and 2 of rows 0 and 2.
    auto destination = make_buffer(3, 3, e);
    stretch_blit_rect(*destination, 0, 0, 2, 2, *source, 1, 0, 3, 4, 0, 0, 3, 3, CopySpanOp());
    EXPECT_EQ(rows_of(*destination), (Rows { { 1, 2, e }, { 201, 202, e }, { e, e, e } }));

    // Cut at the front by the clip, and at the back by a clip beyond the buffer.
    destination = make_buffer(3, 3, e);
    stretch_blit_rect(*destination, -2, -1, 8, 8, *source, 0, 0, 4, 4, 0, 0, 50, 50, CopySpanOp());
    EXPECT_EQ(rows_of(*destination), (Rows { { 1, 1, 2 }, { 101, 101, 102 }, { 101, 101, 102 } }));

    struct Refused {
        int source_x, source_y, source_w, source_h, w, h;
    };
    Refused const refused[] = { { 0, 0, 0, 4, 3, 3 }, { 0, 0, 4, 0, 3, 3 }, { 1, 0, 4, 4, 3, 3 }, { 0, 1, 4, 4, 3, 3 },
        { -1, 0, 2, 2, 3, 3 }, { 0, -1, 2, 2, 3, 3 }, { 0, 0, -2, 2, 3, 3 }, { 0, 0, 4, 4, 0, 3 },
        { 0, 0, 4, 4, 3, -3 } };
    for (auto const& r : refused) {
        destination = make_buffer(3, 3, e);
        stretch_blit_rect(*destination, 0, 0, r.w, r.h, *source, r.source_x, r.source_y, r.source_w, r.source_h, 0, 0,
            3, 3, CopySpanOp());
        EXPECT_EQ(rows_of(*destination), Rows(3, std::vector<Pixel>(3, e)))
            << "source " << r.source_x << "," << r.source_y << " " << r.source_w << "x" << r.source_h;
    }
}

TEST_P(RowLoops, RectanglesFarOffTheBufferDrawNothing)
{
    int const far = 2147483000;
    auto source = numbered_buffer(4, 4);
    auto destination = make_buffer(4, 4, 7);
    fill_rect(*destination, -far, -far, far, far, 0, 0, 4, 4, SolidFillOp(1));
    fill_rect(*destination, far, 0, far, 4, -far, 0, far, 4, SolidFillOp(1));
    blit_rect(*destination, -far, 0, far, 4, *source, 0, 0, 0, 0, 4, 4, CopySpanOp());
    stretch_blit_rect(*destination, -far, -far, far, far, *source, 0, 0, 4, 4, 0, 0, 4, 4, CopySpanOp());
    EXPECT_EQ(rows_of(*destination), Rows(4, std::vector<Pixel>(4, 7)));
}

} // namespace
