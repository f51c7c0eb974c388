// The kinetic list's frame during a fling:
//   list_fling_frame: one frame (a tick of 0.02 s, then painting) of a fling at 2,000 px/s over
//     10,000 items in a 480 × 640 view, rows (a colour band and a Tahoma text, from a test skin)
//     made and destroyed as they pass, against a plain program that keeps a pool of the same row
//     trees, sets a pooled row's text for each item coming into view, finds the first index and
//     offset by division and draws the same rows at the same places;
//   list_length: that frame over 1,000,000 items (from the middle on) against over 1,000 (the
//     list's cost does not grow with its length or the place in it); the rows' texts have the same
//     widths in both.
// Each of our frames starts a fling anew (pen events, untimed) so every timed frame runs at
// 2,000 px/s; the view is realised at its new place before the clock runs.
#include "bench_device.h"
#include "bench_skin.h"
#include "compare.h"
#include "graphics_bench.h"
#include "list_flick.h"

#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/graphics/render_surface.h>

#include <memory>
#include <string>

namespace {

constexpr int row_height = 60;
constexpr double frame_time = 0.02;
constexpr double fling_speed = 2000.0;

std::unique_ptr<PropertiesImpl> load_row_skin()
{
    return [] {
        skin_test::SkinSpec spec;
        bench::BenchNode row(spec, u"node");
        row.point(u"design_size", 0, row_height);
        row.child(bench::BenchNode(spec, u"color").colour(u"color", 255, 255, 255));
        row.child(bench::BenchNode(spec, u"color").colour(u"color", 0x2A, 0x6F, 0xDB).string(u"anchor_x", u"MIN_SIDE").point(u"design_size", 8, 0));
        row.child(bench::BenchNode(spec, u"text")
                      .string(u"id", u"#label")
                      .font(u"font", u"12 0 0 0 Tahoma")
                      .colour(u"color", 0x40, 0x46, 0x4F)
                      .string(u"halign", u"LEFT")
                      .point(u"border_min", 16, 0));
        spec.nodes.push_back({ u"BenchRow", row.sorted() });
        return bench::load_bench_skin(u"bench_rows", spec, {});
    }();
}

// The rows' skin of the running benchmark, on that run's own phone.
PropertiesImpl const* g_row_skin = nullptr;

struct RowSkin {
    RowSkin()
        : skin(load_row_skin())
    {
        g_row_skin = skin.get();
    }
    ~RowSkin() { g_row_skin = nullptr; }
    RowSkin(RowSkin const&) = delete;
    RowSkin& operator=(RowSkin const&) = delete;

    bench::BenchPhone phone;
    std::unique_ptr<PropertiesImpl> skin;
};

// The same few widths for every list length: the item's last three digits.
std::u16string label(int index)
{
    std::string const digits = std::to_string(1000 + index % 1000).substr(1);
    std::string const text = "Item " + digits;
    return std::u16string(text.begin(), text.end());
}

class BenchRow : public ListRow {
public:
    BenchRow() { bind_to_node(*g_row_skin, u"BenchRow"); }
    void bind_row(VListElement&, int) override { set_property(u"#label", label(row_index())); }
};

class BenchAdapter : public ListAdapter {
public:
    std::unique_ptr<ListRow> create_row(VListElement&, int) override { return std::make_unique<BenchRow>(); }
    void row_chosen(VListElement&, int) override { }
};

// The frames start at item first, and come back to it before the end.
void ours_frame(benchmark::State& state, int items, int first = 0)
{
    RowSkin const skin;
    BuiltinNodeTypes types;
    BenchAdapter adapter;
    VListElement list;
    list.place_x(0, gfx_bench::screen_width);
    list.place_y(0, gfx_bench::screen_height);
    list.set_adapter(&adapter);
    list.set_count(items);
    list.scroll_to_item(first);
    RenderSurface surface(Size(gfx_bench::screen_width, gfx_bench::screen_height));
    list.paint(surface, {});
    int time = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        if (list.after_index() + 20 >= list.item_count()) {
            list.scroll_to_item(first);
            list.paint(surface, {});
        }
        bench::flick(list, time);
        list.paint(surface, {});
        if (list.velocity() != -fling_speed)
            state.SkipWithError("the flick gave another velocity");
        state.ResumeTiming();
        list.tick(frame_time);
        list.paint(surface, {});
        benchmark::ClobberMemory();
    }
}

// The plain program: a pool of row trees, one per slot the view can show, each keeping the item
// it shows; a frame moves the position, finds the first item and its offset by division, gives
// a pooled row the text of each item that came into view and draws the rows in their bands.
void reference_frame(benchmark::State& state, int items)
{
    RowSkin const skin;
    BuiltinNodeTypes types;
    int const slots = gfx_bench::screen_height / row_height + 2;
    std::vector<std::unique_ptr<BenchRow>> pool;
    std::vector<int> shown(std::size_t(slots), -1);
    for (int i = 0; i < slots; ++i) {
        pool.push_back(std::make_unique<BenchRow>());
        pool.back()->place_x(0, gfx_bench::screen_width);
        pool.back()->place_y(0, row_height);
    }
    RenderSurface surface(Size(gfx_bench::screen_width, gfx_bench::screen_height));
    double position = 0.0;
    double const end = double(items) * row_height - gfx_bench::screen_height;
    for (auto _ : state) {
        position += fling_speed * frame_time;
        if (position + 20.0 * row_height >= end)
            position = 0.0;
        int const top = int(position);
        int const first = top / row_height;
        int const offset = top % row_height;
        for (int k = 0; k < slots && first + k < items; ++k) {
            int const item = first + k;
            std::size_t const slot = std::size_t(item % slots);
            BenchRow& row = *pool[slot];
            if (shown[slot] != item) {
                row.set_row_index(item);
                row.set_property(u"#label", label(item));
                shown[slot] = item;
            }
            int const y = k * row_height - offset;
            if (y >= gfx_bench::screen_height)
                break;
            ClipScope const band(surface, Point(0, y), Size(gfx_bench::screen_width, row_height));
            row.draw(surface, Point(0, y));
        }
        benchmark::ClobberMemory();
    }
}

bench::Comparison list_fling_frame(
    "list_fling_frame", [](benchmark::State& state) { ours_frame(state, 10000); },
    [](benchmark::State& state) { reference_frame(state, 10000); });

bench::Comparison list_length(
    "list_length", [](benchmark::State& state) { ours_frame(state, 1000000, 500000); },
    [](benchmark::State& state) { ours_frame(state, 1000); });

} // namespace
