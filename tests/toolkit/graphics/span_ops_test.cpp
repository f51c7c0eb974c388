#include <toolkit/graphics/span_ops.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct PixelCase {
    Pixel destination;
    Pixel source;
    Pixel expected;
};

std::string hex(Pixel p)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(p));
    return text;
}

// Runs every case through each of the four span forms, one pixel at a time.
void expect_rule(SpanOp const& op, std::vector<PixelCase> const& cases)
{
    for (auto const& c : cases) {
        std::string what = hex(c.source) + " over " + hex(c.destination);
        Pixel d = c.destination;
        op.copy_span(&d, &d + 1, &c.source, 0, 0);
        EXPECT_EQ(hex(d), hex(c.expected)) << "copy_span " << what;
        d = c.destination;
        op.scaled_span(&d, &d + 1, &c.source, 0, 1024, 0);
        EXPECT_EQ(hex(d), hex(c.expected)) << "scaled_span " << what;
        d = c.destination;
        op.shifted_span(&d, &c.source, 0, 1, 0, 0);
        EXPECT_EQ(hex(d), hex(c.expected)) << "shifted_span " << what;
        d = c.destination;
        op.tiled_span(&d, &c.source, 0, 1, 0, 0, 1, 0);
        EXPECT_EQ(hex(d), hex(c.expected)) << "tiled_span " << what;
    }
}

constexpr Pixel white = 0xFFFF;
constexpr Pixel black = 0x0000;

TEST(SpanOps, Copy) { expect_rule(CopySpanOp(), { { white, 0x1234, 0x1234 }, { black, key_colour, key_colour } }); }

TEST(SpanOps, KeyCopyLeavesTheKeyOut)
{
    expect_rule(KeyCopySpanOp(), {
                                     { 0x4321, key_colour, 0x4321 },
                                     { 0x4321, 0x1234, 0x1234 },
                                     { 0x4321, 0x0020, 0x0020 },
                                     { 0x4321, 0xF81E, 0xF81E },
                                 });
}

TEST(SpanOps, QuarterAddsAQuarterOfTheDestination)
{
    expect_rule(QuarterSpanOp(), {
                                     { white, black, 0x39E7 },
                                     { 0x1234, key_colour, 0x1234 },
                                     { white, 0x0020, 0x0020 },
                                     { 0x8410, 0x0841, 0x0841 + 0x2104 },
                                 });
}

TEST(SpanOps, HalfAddsHalfOfTheDestination)
{
    expect_rule(HalfSpanOp(), {
                                  // 0x1234 carries the opaque mark: copied as it is.
                                  { white, 0x1234, 0x1234 },
                                  { white, 0x1214, 0x8E03 },
                                  { black, 0x1214, 0x1214 },
                                  { 0x0000, key_colour, 0x0000 },
                              });
}

TEST(SpanOps, ThreeQuartersAddsBothFractions)
{
    expect_rule(ThreeQuarterSpanOp(), {
                                          { white, black, 0xB5D6 },
                                          { 0x5555, key_colour, 0x5555 },
                                          { white, 0xFFFF, 0xFFFF },
                                      });
}

// Skins are drawn for the plain 16-bit addition: a full channel plus a fraction carries into the
// next channel, and a carry out of red is lost.
TEST(SpanOps, TranslucentAdditionsDoNotSaturate)
{
    expect_rule(HalfSpanOp(), {
                                  { white, 0xF800, 0x73EF },
                                  { white, 0x07C0, 0x83AF },
                                  { white, 0x001F, 0x7C0E },
                              });
    expect_rule(QuarterSpanOp(), { { white, 0xF800, Pixel(0xF800 + 0x39E7) } });
    expect_rule(ThreeQuarterSpanOp(), { { white, 0x001F, Pixel(0x001F + 0x39E7 + 0x7BEF) } });
}

TEST(SpanOps, OpaqueBitDrawsOnlyMarkedPixels)
{
    expect_rule(OpaqueBitSpanOp(), {
                                       { 0x1111, key_colour, 0x1111 },
                                       { 0x1111, 0x1214, 0x1111 },
                                       { 0x1111, 0x1234, 0x1234 },
                                   });
}

TEST(SpanOps, MarkingMarksOnlyChangedPixels)
{
    expect_rule(MarkingSpanOp(), {
                                     { 0x1214, 0x1214, 0x1214 },
                                     { 0x1214, 0x1215, 0x1235 },
                                     { 0x0000, 0x0020, 0x0020 },
                                 });
}

TEST(SpanOps, AlphaPicksOneOfFiveOperators)
{
    // Black over white tells the five apart.
    struct Case {
        int alpha;
        Pixel expected;
    };
    Pixel const key = black, quarter = 0x39E7, half = 0x7BEF, three_quarters = 0xB5D6, opaque_bit = white;
    std::vector<Case> cases { { -5, key }, { 0, key }, { 63, key }, { 64, quarter }, { 127, quarter },
        { 128, half }, { 191, half }, { 192, three_quarters }, { 200, three_quarters }, { 255, three_quarters },
        { 256, opaque_bit }, { 1000, opaque_bit }, { -1000, key } };
    for (auto const& c : cases) {
        AlphaSpanOp op(c.alpha);
        SCOPED_TRACE("alpha " + std::to_string(c.alpha));
        expect_rule(op, { { white, black, c.expected } });
        auto copy = op.clone();
        expect_rule(*copy, { { white, black, c.expected } });
        EXPECT_EQ(&static_cast<AlphaSpanOp const&>(*copy).delegate(), &op.delegate());
    }
    EXPECT_EQ(&AlphaSpanOp(130).delegate(), &AlphaSpanOp(140).delegate()) << "the operators are shared";
}

// Records, for each destination pixel, the column and row the rule was given.
class WhereSpanOp final : public PixelRuleSpanOp<WhereSpanOp> {
public:
    Pixel pixel(Pixel, Pixel s, std::int32_t column, std::int32_t row) const
    {
        EXPECT_EQ(s, Pixel(100 + column)) << "the rule must get the column it read";
        return Pixel(row * 100 + column);
    }
};

std::vector<Pixel> source_row()
{
    std::vector<Pixel> row;
    for (int i = 0; i < 40; ++i)
        row.push_back(Pixel(100 + i));
    return row;
}

TEST(SpanOps, EachFormFetchesItsSourcePixels)
{
    auto source = source_row();
    WhereSpanOp op;
    std::vector<Pixel> d(6, 0xEEEE);

    op.copy_span(d.data(), d.data() + 4, source.data() + 5, 5, 7);
    EXPECT_EQ(d, (std::vector<Pixel> { 705, 706, 707, 708, 0xEEEE, 0xEEEE }));

    // Position 2.5 stepping by 1.75 (10-bit fixed point).
    d.assign(6, 0xEEEE);
    op.scaled_span(d.data(), d.data() + 5, source.data(), 2560, 1792, 3);
    EXPECT_EQ(d, (std::vector<Pixel> { 302, 304, 306, 307, 309, 0xEEEE }));

    d.assign(6, 0xEEEE);
    op.shifted_span(d.data(), source.data(), 3, 5, 1, 2);
    EXPECT_EQ(d, (std::vector<Pixel> { 201, 202, 202, 203, 203, 0xEEEE }));

    // Wraps from 7 back to 4, at zoom 0 and 1.
    d.assign(6, 0xEEEE);
    op.tiled_span(d.data(), source.data(), 5, 6, 0, 4, 7, 1);
    EXPECT_EQ(d, (std::vector<Pixel> { 105, 106, 104, 105, 106, 104 }));
    d.assign(6, 0xEEEE);
    op.tiled_span(d.data(), source.data(), 5, 6, 1, 4, 7, 1);
    EXPECT_EQ(d, (std::vector<Pixel> { 102, 103, 102, 102, 103, 102 }));

    d.assign(2, 0xEEEE);
    op.shifted_span(d.data(), source.data(), 0, 0, 0, 0);
    op.tiled_span(d.data(), source.data(), 0, 0, 0, 0, 4, 0);
    EXPECT_EQ(d, (std::vector<Pixel> { 0xEEEE, 0xEEEE })) << "a count of 0 draws nothing";
}

TEST(SpanOps, CopyWithinOneRowMayOverlap)
{
    std::vector<Pixel> row { 1, 2, 3, 4, 5, 6 };
    CopySpanOp().copy_span(row.data() + 1, row.data() + 6, row.data(), 0, 0);
    EXPECT_EQ(row, (std::vector<Pixel> { 1, 1, 2, 3, 4, 5 }));
}

TEST(SpanOps, CloneGivesAWorkingCopy)
{
    std::unique_ptr<SpanOp> copy = HalfSpanOp().clone();
    expect_rule(*copy, { { white, 0x1214, 0x8E03 } });
}

} // namespace

namespace {

// The copy operator moves whole runs; it must fetch exactly what the one-pixel rule fetches.
class RuleCopy final : public PixelRuleSpanOp<RuleCopy> {
public:
    Pixel pixel(Pixel, Pixel s, std::int32_t, std::int32_t) const { return s; }
};

TEST(SpanOps, CopyRunsMatchTheRule)
{
    auto source = source_row();
    CopySpanOp fast;
    RuleCopy rule;
    auto both = [&](auto draw, char const* what) {
        std::vector<Pixel> a(64, 0xEEEE), b(64, 0xEEEE);
        draw(fast, a.data());
        draw(rule, b.data());
        EXPECT_EQ(a, b) << what;
    };
    struct Tiled {
        int start, count, shift, wrap_start, wrap_end;
    };
    Tiled const tiled[] = { { 5, 40, 0, 4, 7 }, { 6, 2, 0, 4, 7 }, { 4, 3, 0, 4, 7 }, { 4, 4, 0, 4, 7 }, { 2, 30, 0, 2, 3 },
        { 0, 64, 0, 0, 17 }, { 9, 50, 0, 0, 10 }, { 3, 20, 0, 4, 9 }, { 5, 20, 1, 4, 9 }, { 4, 0, 0, 4, 7 } };
    for (auto const& t : tiled) {
        both([&](SpanOp const& op,
                 Pixel* d) { op.tiled_span(d, source.data(), t.start, t.count, t.shift, t.wrap_start, t.wrap_end, 0); },
            "tiled");
    }
    for (int shift : { 0, 1, 3 }) {
        both([&](SpanOp const& op, Pixel* d) { op.shifted_span(d, source.data(), 3, 33, shift, 0); }, "shifted");
    }
    struct Scaled {
        int count, position, step;
    };
    Scaled const scaled[] = { { 1, 0, 512 }, { 1, 512, 512 }, { 4, 0, 512 }, { 7, 1536, 512 }, { 8, 1800, 512 },
        { 3, 100, 700 }, { 7, 2048, 1024 }, { 61, 0, 640 }, { 9, 0, 3000 } };
    for (auto const& s : scaled) {
        both([&](SpanOp const& op,
                 Pixel* d) { op.scaled_span(d, d + s.count, source.data(), s.position, s.step, 0); },
            "scaled");
    }
}

} // namespace
