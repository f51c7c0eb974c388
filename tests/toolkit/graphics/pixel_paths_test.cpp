// Every vector path against the plain one-pixel rules: random pixels, every alignment of source
// and destination, every length from 0 to 64 (and a few long runs). Each run gets buffers that
// end exactly where the run ends, so a kernel that reads or writes past it fails under ASan.
#include "pixel_fixture.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/masked_blend_span_op.h>
#include <toolkit/graphics/pixel_path.h>
#include <toolkit/graphics/span_ops.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<Pixel>;

// Holds a path for one scope and puts the earlier one back.
class PathScope {
public:
    explicit PathScope(PixelPath path)
        : m_saved(pixel_path())
    {
        m_set = set_pixel_path(path);
    }
    ~PathScope() { set_pixel_path(m_saved); }
    PathScope(PathScope const&) = delete;
    PathScope& operator=(PathScope const&) = delete;

    bool set() const { return m_set; }

private:
    PixelPath m_saved;
    bool m_set;
};

char const* path_name(PixelPath path) { return path == PixelPath::avx2 ? "avx2" : path == PixelPath::sse2 ? "sse2" : "plain"; }

// The vector paths this processor has; the test names the ones it cannot run.
std::vector<PixelPath> vector_paths()
{
    std::vector<PixelPath> paths;
    for (PixelPath path : { PixelPath::sse2, PixelPath::avx2 }) {
        if (pixel_path_supported(path))
            paths.push_back(path);
        else
            std::printf("this processor has no %s: that path is not tested\n", path_name(path));
    }
    return paths;
}

// Pixels that reach every branch of the rules: the key colour, the key with the opaque mark,
// marked and unmarked pixels, and the carries of full channels.
class PixelSource {
public:
    Pixel next()
    {
        switch (m_random() % 8) {
        case 0:
            return key_colour;
        case 1:
            return Pixel(key_colour | opaque_mark);
        case 2:
            return Pixel(m_random() | 0xF81F);
        default:
            return Pixel(m_random());
        }
    }
    Pixels run(std::size_t count)
    {
        Pixels pixels(count);
        for (Pixel& p : pixels)
            p = next();
        return pixels;
    }
    // Makes about a quarter of `source` equal to `destination`, pixel for pixel.
    void echo(Pixels& source, std::size_t source_at, Pixels const& destination, std::size_t destination_at,
        std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (m_random() % 4 == 0)
                source[source_at + i] = destination[destination_at + i];
        }
    }
    unsigned below(unsigned n) { return unsigned(m_random() % n); }

private:
    std::mt19937 m_random { 20261227 };
};

// Runs `draw` on a copy of `destination` on the plain path and on `path`; the two must agree.
void expect_as_plain(PixelPath path, Pixels const& destination, std::function<void(Pixel*)> const& draw,
    std::function<std::string()> const& what)
{
    // One wrong pixel says enough; the thousands of runs after it would only repeat it.
    if (::testing::Test::HasFailure())
        return;
    Pixels expected = destination, actual = destination;
    {
        PathScope plain(PixelPath::plain);
        draw(expected.data());
    }
    {
        PathScope scope(path);
        ASSERT_TRUE(scope.set());
        draw(actual.data());
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << path_name(path) << " " << what() << ": pixel " << i << " of "
                                          << expected.size();
    }
}

// A mask of random levels, mostly 0 and 31 and anything between, with random bits above blue.
Picture random_mask(PixelSource& pixels, int width, int height)
{
    auto buffer = gfx_test::make_buffer(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned level = pixels.below(3) == 0 ? (pixels.below(2) ? 31u : 0u) : pixels.below(32);
            pixel_row(*buffer, y)[x] = Pixel((pixels.next() & 0xFFE0) | level);
        }
    }
    return Picture(PictureSourceHandle(std::make_unique<PictureSource>(std::move(buffer), u"mask")));
}

struct NamedOp {
    std::string name;
    std::shared_ptr<SpanOp> op;
};

constexpr int mask_width = 90;

std::vector<NamedOp> operators(PixelSource& pixels)
{
    return {
        { "copy", std::make_shared<CopySpanOp>() },
        { "key copy", std::make_shared<KeyCopySpanOp>() },
        { "quarter", std::make_shared<QuarterSpanOp>() },
        { "half", std::make_shared<HalfSpanOp>() },
        { "three quarters", std::make_shared<ThreeQuarterSpanOp>() },
        { "opaque bit", std::make_shared<OpaqueBitSpanOp>() },
        { "marking", std::make_shared<MarkingSpanOp>() },
        { "alpha 130", std::make_shared<AlphaSpanOp>(130) },
        { "masked blend", std::make_shared<MaskedBlendSpanOp>(random_mask(pixels, mask_width, 3)) },
    };
}

constexpr std::size_t offsets = 16; // pixels: every 16-bit position in a 32-byte vector
constexpr std::size_t longest_short_run = 64;

TEST(PixelPaths, CopySpanAtEveryAlignmentAndLength)
{
    PixelSource pixels;
    for (PixelPath path : vector_paths()) {
        for (auto const& [name, op] : operators(pixels)) {
            for (std::size_t length = 0; length <= longest_short_run; ++length) {
                for (std::size_t to = 0; to < offsets; ++to) {
                    for (std::size_t from = 0; from < offsets; ++from) {
                        Pixels destination = pixels.run(to + length);
                        Pixels source = pixels.run(from + length);
                        pixels.echo(source, from, destination, to, length);
                        // Columns before, inside and past the end of the mask.
                        auto column = std::int32_t(from) - 8 + std::int32_t(pixels.below(mask_width));
                        expect_as_plain(
                            path, destination,
                            [&](Pixel* d) {
                                // copy_span and scaled_span always get a pixel; the kernels' empty
                                // runs come from the shifted and tiled forms and the fills.
                                if (length)
                                    op->copy_span(d + to, d + to + length, source.data() + from, column, 1);
                            },
                            [&] { return name + " length " + std::to_string(length) + " at " + std::to_string(to)
                                      + " from " + std::to_string(from); });
                    }
                }
            }
        }
    }
}

// Whole blocks, as the blit hands them: every operator's block form gives, bit for bit, the plain
// rules row by row. Rows lie a pitch apart with pixels between them, the last row ends where the
// buffer ends, and the block's rows and columns reach above, inside and past the mask.
TEST(PixelPaths, CopyBlockGivesThePlainRulesRowByRow)
{
    PixelSource pixels;
    std::size_t const widths[] = { 1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 64, 70 };
    for (PixelPath path : vector_paths()) {
        for (auto const& [name, op] : operators(pixels)) {
            for (std::size_t width : widths) {
                for (std::int32_t rows : { 1, 2, 5 }) {
                    std::size_t const to = pixels.below(offsets);
                    std::size_t const from = pixels.below(offsets);
                    std::size_t const destination_pitch = width + pixels.below(9);
                    std::size_t const source_pitch = width + pixels.below(9);
                    Pixels destination = pixels.run(to + destination_pitch * std::size_t(rows - 1) + width);
                    Pixels source = pixels.run(from + source_pitch * std::size_t(rows - 1) + width);
                    auto const column = std::int32_t(pixels.below(mask_width + 16)) - 8;
                    auto const row = std::int32_t(pixels.below(4)) - 1; // the mask has rows 0 to 2
                    expect_as_plain(
                        path, destination,
                        [&](Pixel* d) {
                            op->copy_block(d + to, std::ptrdiff_t(destination_pitch * sizeof(Pixel)), source.data() + from,
                                std::ptrdiff_t(source_pitch * sizeof(Pixel)), std::int32_t(width), rows, column, row);
                        },
                        [&] { return name + " block " + std::to_string(width) + " x " + std::to_string(rows) + " at column "
                                  + std::to_string(column) + " row " + std::to_string(row); });
                }
            }
            // A picture blitted onto itself a row down and a few pixels across: the rows run from
            // the top, reading what the rows above them wrote.
            for (std::ptrdiff_t across : { -3, 0, 2 }) {
                Pixels surface = pixels.run(40 * 8);
                expect_as_plain(
                    path, surface,
                    [&](Pixel* d) { op->copy_block(d + 40 + 5 + across, 80, d + 5, 80, 30, 6, 1, 0); },
                    [&] { return name + " block over itself, across " + std::to_string(across); });
            }
        }
    }
}

// Rows of whole vectors, as pictures on the screen mostly are: every start within a vector's
// width and pitches that keep each row's alignment, so the blocks go through each layout of
// their rows (half vectors at both ends, whole vectors from the start) and each fixed count of
// vectors a row, as well as pitches that change the alignment from row to row.
TEST(PixelPaths, CopyBlockOfWholeVectorRowsAtEveryStart)
{
    PixelSource pixels;
    std::size_t const widths[] = { 8, 16, 24, 32, 48, 64, 80, 96 };
    std::size_t const rows = 18; // more than the rows a block looks ahead
    auto ops = operators(pixels);
    // A mask over the whole block, so that no row or column of it is cut.
    ops.push_back({ "masked blend over the block", std::make_shared<MaskedBlendSpanOp>(random_mask(pixels, 112, int(rows))) });
    for (PixelPath path : vector_paths()) {
        for (auto const& [name, op] : ops) {
            for (std::size_t width : widths) {
                for (std::size_t extra : { 0, 16, 5 }) {
                    std::size_t const pitch = width + extra;
                    for (std::size_t to = 0; to < offsets; ++to) {
                        std::size_t const from = pixels.below(offsets);
                        Pixels destination = pixels.run(to + pitch * (rows - 1) + width);
                        Pixels source = pixels.run(from + pitch * (rows - 1) + width);
                        auto const column = std::int32_t(pixels.below(16));
                        expect_as_plain(
                            path, destination,
                            [&](Pixel* d) {
                                auto const bytes = std::ptrdiff_t(pitch * sizeof(Pixel));
                                op->copy_block(d + to, bytes, source.data() + from, bytes, std::int32_t(width),
                                    std::int32_t(rows), column, 0);
                            },
                            [&] { return name + " block " + std::to_string(width) + " pitch " + std::to_string(pitch)
                                      + " at " + std::to_string(to); });
                    }
                }
            }
        }
    }
}

// The stretch's positions: doubling from either half of a pixel, the plain copy's step, shrinking
// and growing by odd steps; runs long enough to cross the kernels' fetch buffer.
TEST(PixelPaths, ScaledSpanAtEveryAlignmentAndLength)
{
    struct Stretch {
        std::int32_t position;
        std::int32_t step;
    };
    Stretch const stretches[] = { { 0, 512 }, { 512, 512 }, { 3584, 512 }, { 2048, 1024 }, { 100, 640 },
        { 1800, 700 }, { 0, 2048 }, { 5, 3000 }, { 0, 341 }, { 1023, 1 } };
    std::size_t const long_runs[] = { 255, 256, 257, 700 };
    PixelSource pixels;
    for (PixelPath path : vector_paths()) {
        for (auto const& [name, op] : operators(pixels)) {
            for (auto const& stretch : stretches) {
                auto draw = [&, &name = name, &op = op](std::size_t length, std::size_t to) {
                    Pixels destination = pixels.run(to + length);
                    // Exactly the source pixels the stretch reads.
                    std::size_t reads = length ? std::size_t((stretch.position + std::int64_t(length - 1) * stretch.step) >> 10) + 1 : 0;
                    Pixels source = pixels.run(reads);
                    auto row = std::int32_t(pixels.below(4)); // row 3 lies outside the mask
                    expect_as_plain(
                        path, destination,
                        [&](Pixel* d) {
                            if (length)
                                op->scaled_span(d + to, d + to + length, source.data(), stretch.position, stretch.step, row);
                        },
                        [&] { return name + " scaled by " + std::to_string(stretch.step) + " from "
                                  + std::to_string(stretch.position) + " length " + std::to_string(length) + " at "
                                  + std::to_string(to); });
                };
                for (std::size_t length = 0; length <= longest_short_run; ++length) {
                    for (std::size_t to = 0; to < offsets; ++to)
                        draw(length, to);
                }
                for (std::size_t length : long_runs)
                    draw(length, 3);
            }
        }
    }
}

// Zoomed borders and tiles of the nine-patch: shifted runs, and tiles long enough to go run by run
// as well as short ones, with starts inside, before and past the tile.
TEST(PixelPaths, ShiftedAndTiledSpans)
{
    struct Tile {
        std::int32_t start, count, shift, wrap_start, wrap_end;
    };
    Tile const tiles[] = { { 5, 60, 0, 4, 40 }, { 20, 64, 0, 16, 36 }, { 0, 64, 1, 0, 20 }, { 3, 50, 2, 2, 70 },
        { 39, 64, 0, 4, 40 }, { 45, 40, 0, 4, 40 }, { 1, 64, 0, 4, 40 }, { 4, 64, 0, 4, 9 }, { 7, 0, 0, 4, 40 },
        { 30, 64, 3, 10, 60 }, { 10, 300, 0, 0, 17 } };
    PixelSource pixels;
    for (PixelPath path : vector_paths()) {
        for (auto const& [name, op] : operators(pixels)) {
            for (std::int32_t shift = 0; shift <= 3; ++shift) {
                for (std::int32_t count = 0; count <= std::int32_t(longest_short_run); ++count) {
                    std::int32_t const start = std::int32_t(pixels.below(20));
                    std::size_t to = pixels.below(offsets);
                    Pixels destination = pixels.run(to + std::size_t(count));
                    Pixels source = pixels.run(count ? std::size_t((start + count - 1) >> shift) + 1 : 0);
                    expect_as_plain(
                        path, destination,
                        [&](Pixel* d) { op->shifted_span(d + to, source.data(), start, count, shift, 2); },
                        [&] { return name + " shifted by " + std::to_string(shift) + " count " + std::to_string(count); });
                }
            }
            for (auto const& t : tiles) {
                Pixels destination = pixels.run(std::size_t(t.count) + 1);
                Pixels source = pixels.run(std::size_t(std::max(t.start, t.wrap_end - 1) >> t.shift) + 1);
                expect_as_plain(
                    path, destination,
                    [&](Pixel* d) {
                        op->tiled_span(d + 1, source.data(), t.start, t.count, t.shift, t.wrap_start, t.wrap_end, 0);
                    },
                    [&] { return name + " tiled from " + std::to_string(t.start) + " over [" + std::to_string(t.wrap_start)
                              + ", " + std::to_string(t.wrap_end) + ")"; });
            }
        }
    }
}

// A surface blitted onto itself hands the operator runs that overlap: the source a few pixels
// before the destination (the plain loop reads pixels it has just written), the same run, and
// the source after it.
TEST(PixelPaths, OverlappingRunsGiveWhatThePlainLoopGives)
{
    PixelSource pixels;
    for (PixelPath path : vector_paths()) {
        for (auto const& [name, op] : operators(pixels)) {
            for (int shift : { -9, -3, -1, 0, 1, 5, 17 }) {
                Pixels row = pixels.run(110);
                std::size_t const to = 30;
                expect_as_plain(
                    path, row,
                    [&](Pixel* d) {
                        op->copy_span(d + to, d + to + 60, d + std::ptrdiff_t(to) + shift, 10, 1);
                        op->scaled_span(d + to, d + to + 40, d + std::ptrdiff_t(to) + shift, 0, 512, 1);
                    },
                    [&] { return name + " overlapping by " + std::to_string(shift); });
            }
        }
    }
}

TEST(PixelPaths, FillsAtEveryAlignmentAndLength)
{
    PixelSource pixels;
    std::vector<std::pair<std::string, std::shared_ptr<FillOp>>> fills;
    for (Pixel colour : { Pixel(0x1234), key_colour, Pixel(0x0000), Pixel(0x5A5A) })
        fills.emplace_back("solid " + std::to_string(colour), std::make_shared<SolidFillOp>(colour));
    for (int level = 0; level <= 256; level += 16)
        fills.emplace_back("fade " + std::to_string(level), std::make_shared<FadeFillOp>(level));
    for (PixelPath path : vector_paths()) {
        for (auto const& [name, op] : fills) {
            auto fill = [&, &name = name, &op = op](std::size_t length, std::size_t to) {
                expect_as_plain(
                    path, pixels.run(to + length), [&](Pixel* d) { op->apply(d + to, d + to + length); },
                    [&] { return name + " length " + std::to_string(length) + " at " + std::to_string(to); });
            };
            for (std::size_t length = 0; length <= longest_short_run; ++length) {
                for (std::size_t to = 0; to < offsets; ++to)
                    fill(length, to);
            }
            for (std::size_t length : { 127, 128, 129, 1000 })
                fill(length, 5);
        }
    }
}

TEST(PixelPaths, StartsOnTheWidestPathTheProcessorHas)
{
    PixelPath widest = pixel_path_supported(PixelPath::avx2) ? PixelPath::avx2
        : pixel_path_supported(PixelPath::sse2)              ? PixelPath::sse2
                                                             : PixelPath::plain;
    EXPECT_EQ(pixel_path(), widest);
    EXPECT_TRUE(pixel_path_supported(PixelPath::plain));
}

} // namespace
