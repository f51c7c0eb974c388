// Random flows (plain runs, links, nodes of random sizes and anchors, hidden nodes) laid out at
// widths and heights from -1 to 2,000 with every alignment, with and without wrap and fit: the
// layout ends; the rows partition the children in order; no child's size is negative; a second
// layout gives the same rows and pieces and leaves nothing stale up the chain.
#include "fuzz_device.h"
#include "fuzz_input.h"

#include <toolkit/elements/text_element.h>
#include <toolkit/graphics/font.h>
#include <toolkit/rich/link_listener.h>
#include <toolkit/rich/rich_text_element.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct NoLinks : LinkListener {
    void on_link(std::u16string const&) override { }
};

Font fixed(int size)
{
    return get_font(FontDesc(u"DeviceFixed", size, 1));
}

std::u16string text_of(fuzz::Input& in)
{
    static char16_t const units[] = { u'a', u'b', u' ', u' ', u'\n', u'\u200B', u'\u0434', u'.', u'\t', u'W' };
    std::u16string text;
    std::size_t const length = in.next_byte() % 40;
    for (std::size_t i = 0; i < length; ++i)
        text += units[in.next_byte() % std::size(units)];
    return text;
}

struct Layout {
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    std::vector<std::int32_t> places; // x, y, width, height of each child
};

Layout layout_of(RichTextElement const& rich)
{
    Layout out;
    for (RichTextRow const& row : rich.rows())
        out.rows.emplace_back(row.first, row.end);
    for (std::size_t i = 0; i < rich.child_count(); ++i) {
        Element const& c = *rich.child(i);
        out.places.insert(out.places.end(), { c.x(), c.y(), c.width(), c.height() });
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::make_device("rich-text-layout");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    fuzz::Input in(data, size);
    static NoLinks links;
    std::int32_t const width = in.next_int(2002, -1);
    std::int32_t const height = in.next_int(2002, -1);
    std::uint8_t const flags = in.next_byte();
    std::int32_t const fit = in.next_int(24, -3);

    Element root;
    root.insert_child(std::make_unique<RichTextElement>(), 0, nullptr, nullptr, u"");
    auto& rich = static_cast<RichTextElement&>(*root.child(0));
    rich.set_wrap(flags & 1);
    rich.set_grow(flags & 2);
    rich.set_alignment((flags >> 2) % 5, (flags >> 5) % 4);
    rich.set_font(fixed(1 + (flags >> 3) % 20));
    if (flags & 0x80)
        rich.set_fit_height(fit);
    for (int fragments = 0; !in.empty() && fragments < 200; ++fragments) {
        std::uint8_t const kind = in.next_byte();
        Font const font = fixed(1 + in.next_byte() % 20);
        switch (kind % 4) {
        case 0:
            rich.append_plain_text(text_of(in), font, Colour { 0, 0, 0, 255 });
            break;
        case 1:
            rich.append_text(text_of(in), font, fixed(1 + in.next_byte() % 20), Colour { 0, 0, 255, 255 }, &links);
            break;
        default: {
            auto node = std::make_unique<Element>();
            node->set_design_size(Point(in.next_byte() % 64, in.next_byte() % 64));
            node->set_border_min(Point(in.next_byte() % 8, in.next_byte() % 8));
            std::uint8_t const anchors = in.next_byte();
            node->set_anchors(LayoutKind(anchors % 9), LayoutKind((anchors / 9) % 9));
            node->set_visible(kind % 4 == 2 || (anchors & 0x80));
            rich.append_node(std::move(node));
        }
        }
    }

    root.place_x(0, width);
    root.place_y(0, height);
    check(!root.layout_stale() && !rich.layout_stale());
    std::size_t next = 0;
    for (RichTextRow const& row : rich.rows()) {
        check(row.first == next && row.end >= row.first && row.height >= 0 && row.width >= 0);
        next = row.end;
    }
    check(next == rich.child_count());
    for (std::size_t i = 0; i < rich.child_count(); ++i)
        check(rich.child(i)->width() >= 0 && rich.child(i)->height() >= 0);
    check(rich.fit_step() >= 0);

    Layout const first = layout_of(rich);
    rich.set_wrap(flags & 1); // stale again, with nothing changed
    check(root.layout_stale());
    root.place_x(0, width);
    root.place_y(0, height);
    check(!root.layout_stale() && !rich.layout_stale());
    Layout const second = layout_of(rich);
    check(first.rows == second.rows && first.places == second.places);
    return 0;
}
