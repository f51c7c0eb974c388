// Rich text against the plain text element, from a test skin in Tahoma 9:
//   richtext_bind: clear_fragments, append_rich_text, layout and paint of a 300-character
//     message (two links, a number, four smileys of the installed set) wrapped at 200 pixels,
//     against a text element given the same text at the same width, measured, broken and painted;
//   richtext_fit_frame: a frame (place and paint) of a form whose rich text is shrunk to fit its
//     box and already laid out, against the same form with a wrapped text element.
#include "bench_skin.h"
#include "bench_smileys.h"
#include "compare.h"

#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/rich/link_listener.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/rich/smiley_set.h>
#include <toolkit/skin/form.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int text_width = 200;
constexpr Colour ink { 0x20, 0x20, 0x20, 255 };
constexpr Colour accent { 0x2A, 0x6F, 0xDB, 255 };

std::u16string const& message()
{
    static std::u16string const text = [] {
        std::u16string out = u"Hi :) the tickets are on www.example.com and the map is at http://maps.example.org/x "
                             u"call me at +7 912 345-67-89 when you land ;) we wait at the north exit by the "
                             u"clock, the bus leaves at nine :D so be quick :P and bring the papers please, ";
        while (out.size() < 300)
            out += u"thanks again ";
        out.resize(300);
        return out;
    }();
    return text;
}

struct NoLinks : LinkListener {
    void on_link(std::u16string const&) override { }
};

// Forms of one rich text or one text element, wrapped and left-aligned in a box, on the run's phone.
std::unique_ptr<PropertiesImpl> load_forms_skin()
{
    return [] {
        skin_test::SkinSpec spec;
        auto form = [&spec](std::u16string const& name, std::u16string const& type, std::int16_t height, int fit) {
            bench::BenchNode node(spec, type);
            node.string(u"id", u"t").font(u"font", u"9 0 0 0 Tahoma").colour(u"color", ink.r, ink.g, ink.b);
            node.integer(u"wrap", 1).string(u"halign", u"LEFT").string(u"valign", u"TOP");
            node.string(u"anchor_x", u"MIN_SIDE").string(u"anchor_y", u"MIN_SIDE").point(u"design_size", text_width, height);
            if (fit >= 0)
                node.integer(u"fit_height", fit);
            bench::BenchNode root(spec, u"node");
            root.child(node);
            spec.nodes.push_back({ name, root.sorted() });
        };
        // In name order, as the format needs.
        form(u"BenchRich", u"richtext", 300, -1);
        form(u"BenchRichFit", u"richtext", 60, 6);
        form(u"BenchText", u"text", 300, -1);
        form(u"BenchTextFit", u"text", 60, -1);
        return bench::load_bench_skin(u"bench_rich_text", spec, {});
    }();
}

struct Bound {
    BuiltinNodeTypes types;
    std::unique_ptr<PropertiesImpl> skin { load_forms_skin() };
    Form form;
    RenderSurface surface { Size(240, 320) };

    explicit Bound(std::u16string const& name)
    {
        if (!form.bind_to_node(*skin, name) || !find_child_as<Element>(form, u"t"))
            throw std::runtime_error("the benchmark's skin has no usable form");
    }
    template<typename T>
    T& element() { return *find_child_as<T>(form, u"t"); }
    void frame()
    {
        form.place_x(0, 240);
        form.place_y(0, 320);
        form.draw(surface, {});
    }
};

void bind_ours(benchmark::State& state)
{
    bench::SmileyPhone phone;
    SmileySet& smileys = phone.smileys();
    Bound bound(u"BenchRich");
    auto& rich = bound.element<RichTextElement>();
    NoLinks links;
    Font const font = rich.font();
    for (auto _ : state) {
        rich.clear_fragments();
        rich.append_rich_text(message(), smileys, font, font, ink, accent, &links);
        bound.frame();
        benchmark::ClobberMemory();
    }
}

void bind_reference(benchmark::State& state)
{
    bench::SmileyPhone phone;
    Bound bound(u"BenchText");
    auto& text = bound.element<TextElement>();
    for (auto _ : state) {
        text.set_text(u"");
        text.set_text(message());
        bound.frame();
        benchmark::ClobberMemory();
    }
}

void fit_frame(benchmark::State& state, std::u16string const& name)
{
    bench::SmileyPhone phone;
    Bound bound(name);
    bound.form.set_property(u"t", message());
    bound.frame();
    for (auto _ : state) {
        bound.form.mark_redraw();
        bound.frame();
        benchmark::ClobberMemory();
    }
}

void fit_ours(benchmark::State& state)
{
    fit_frame(state, u"BenchRichFit");
    bench::SmileyPhone phone;
    Bound check(u"BenchRichFit");
    check.form.set_property(u"t", message());
    check.frame();
    if (check.element<RichTextElement>().fit_step() == 0)
        state.SkipWithError("the rich text was not shrunk");
}

void fit_reference(benchmark::State& state) { fit_frame(state, u"BenchTextFit"); }

bench::Comparison const richtext_bind("richtext_bind", bind_ours, bind_reference);
bench::Comparison const richtext_fit_frame("richtext_fit_frame", fit_ours, fit_reference);

} // namespace
