// TextElement: the element of node type "text": a text in one font and colour, aligned in its box,
// optionally wrapped into lines, optionally cut with an ellipsis, and optionally growing its
// measured size to the text. Screens change the text at run time (set_text, or set_property with
// the element's id). The lines and the measured extent are a cache: a new text or font clears
// it, a width change under wrap marks it stale, and the next measure or paint rebuilds it.
#pragma once

#include <toolkit/elements/line_breaking.h>
#include <toolkit/graphics/colour.h>
#include <toolkit/graphics/font.h>
#include <toolkit/skin/element.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TextElement : public Element {
public:
    // Empty text, the text element's default font, black, CENTER and VCENTER, nothing set.
    TextElement();
    ~TextElement() override;

    // The node registry's create function of "text".
    static std::unique_ptr<Element> create();

    // Element::load, then the text (through the language table), font, flags, colour and
    // alignments of the node (text_keys.h); what the node lacks takes its default.
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override;
    // The element's own id sets the text; the pair then goes on to the children.
    void set_property(std::u16string const& name, std::u16string const& value) override;
    void paint(RenderSurface& surface, Point origin) override;
    // With grow, the preferred width is at least the text's (the minimum too with grow_min).
    void measure_x(Measure& measure) override;
    // With grow, the preferred height is at least the lines' (the minimum too with grow_min).
    void measure_y(Measure& measure) override;

    // Nothing when equal; otherwise the measures go stale.
    virtual void set_text(std::u16string const& text);
    // Nothing when equal; otherwise a redraw.
    virtual void set_color(Colour colour);
    // Nothing when it shares the same representation; otherwise the measures go stale.
    virtual void set_font(Font const& font);
    // The extent of the whole text in the font as the caller measured it, so that neither
    // measuring nor painting measures it again (one line, as without wrap); nothing with wrap.
    // A later new text or font forgets it.
    void set_measured_extent(Size extent);

    std::u16string const& text() const { return m_text; }
    Font const& font() const { return m_font; }
    Colour color() const { return m_colour; }
    int halign() const { return m_halign; }
    int valign() const { return m_valign; }
    bool grow() const { return m_grow; }
    bool grow_min() const { return m_grow_min; }
    bool wrap() const { return m_wrap; }
    bool ellipsis() const { return m_ellipsis; }
    // The lines as last broken (empty while stale).
    std::vector<TextLine> const& lines() const { return m_lines; }
    // The whole unwrapped text's width and the font's line height; (-1, -1) while stale.
    Size text_extent() const { return m_extent; }
    // How often the text was measured, for tests of the cache.
    int measure_count() const { return m_measure_count; }

private:
    bool extent_stale() const { return m_extent == Size(-1, -1); }
    void invalidate_metrics();
    void break_into_lines();
    void measure_whole_text();

    std::u16string m_text;
    std::vector<TextLine> m_lines;
    Size m_extent { -1, -1 };
    std::int32_t m_wrap_width { 0 };
    Font m_font;
    Colour m_colour { 0, 0, 0, 255 };
    int m_halign { align_center };
    int m_valign { align_vcenter };
    bool m_grow { false };
    bool m_grow_min { false };
    bool m_wrap { false };
    bool m_ellipsis { false };
    int m_measure_count { 0 };
};
