// RichTextElement, node type "richtext": a flow of fragments (runs of text, each with its own
// font, colour and optional link, and embedded elements: smileys and the node's skin children),
// broken into rows that fit the width when wrapping, each row aligned left, centred, right or
// justified, the rows placed by the vertical alignment, and the fonts shrunk step by step until
// the content fits when fit_height is set. Every piece of text on screen is a child: a
// TextElement for plain text, a LinkTextPiece for a link. It paints as a clip element.
//
// The pieces are rebuilt by each layout without marking anything stale up the chain, so only
// appending, clearing, or a new width or height lays the element out again.
#pragma once

#include <toolkit/elements/line_breaking.h>
#include <toolkit/graphics/colour.h>
#include <toolkit/graphics/font.h>
#include <toolkit/rich/rich_text_fragment.h>
#include <toolkit/rich/rich_text_row.h>
#include <toolkit/rich/text_span.h>
#include <toolkit/skin/element.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LinkListener;
class SmileySet;

class RichTextElement : public Element {
public:
    // No grow, no wrap, the shared default font, black, CENTER and VCENTER, fit_height -1.
    RichTextElement();
    ~RichTextElement() override;

    // The node registry's create function of "richtext".
    static std::unique_ptr<Element> create();

    // The pieces of the whole text in text order: links (link words and phone numbers), smiley
    // codes of the set, and plain text between them. None for an empty text.
    static std::vector<TextSpan> tokenize(std::u16string_view text, SmileySet const& smileys);

    // insert_node_at: a skin child takes part in the flow, in skin order.
    void insert_child(std::unique_ptr<Element> child, std::size_t index, PropertiesImpl const* properties,
        SkinNodeRecord const* node, std::u16string_view type) override;
    void on_child_changed() override;
    // The element's own id sets the text; the pair then goes on to the children.
    void set_property(std::u16string const& name, std::u16string const& value) override;
    // Element::load, then the keys of rich_text_keys.h.
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override;
    // The children, clipped to the rectangle.
    void paint(RenderSurface& surface, Point origin) override;
    // Rows and pieces at the fragments' own font sizes.
    void layout_x() override;
    // Row heights, the fit search, then the children's places.
    void layout_y() override;
    // With grow, the whole flow on one line.
    void measure_x(Measure& measure) override;
    // With grow, the rows' heights.
    void measure_y(Measure& measure) override;

    // Appends a kind-0 fragment holding the node and inserts it as a child.
    void insert_node_at(std::unique_ptr<Element> node, std::size_t index, PropertiesImpl const* properties,
        SkinNodeRecord const* node_record, std::u16string_view type);
    // An embedded element (a smiley) at the end of the flow.
    void append_node(std::unique_ptr<Element> node);
    // A run at the end of the flow, a link when the listener is set. Without wrap, line feeds
    // become spaces. The pieces are made by the next layout.
    void append_text(std::u16string const& text, Font const& font, Font const& pressed_font, Colour colour,
        LinkListener* link_listener);
    void append_plain_text(std::u16string const& text, Font const& font, Colour colour);
    // The text tokenized and appended: plain text in the font and colour, links in the font and
    // the link colour (the link font while pressed) reporting to the listener, smileys as
    // animated pictures (a smiley whose picture does not load shows nothing, not even its code).
    void append_rich_text(std::u16string const& text, SmileySet& smileys, Font const& font, Font const& link_font,
        Colour colour, Colour link_colour, LinkListener* link_listener);
    // clear_fragments, then the text as one plain run in the element's font and colour.
    void set_text(std::u16string const& text);
    // Removes every appended node and text run with its pieces; the skin children stay.
    void clear_fragments();

    // The layout settings as the skin sets them; each lays the element out again (wrap decides
    // how the line feeds of text appended later are kept).
    void set_grow(bool grow);
    void set_wrap(bool wrap);
    // The font of set_text and the base size of the fit search.
    void set_font(Font const& font);
    // Unknown values give CENTER and VCENTER.
    void set_alignment(int halign, int valign);
    // -1 never shrinks; other values below 0 count as 0.
    void set_fit_height(std::int32_t fit_height);

    bool grow() const { return m_grow; }
    bool wrap() const { return m_wrap; }
    Font const& font() const { return m_font; }
    Colour color() const { return m_colour; }
    int halign() const { return m_halign; }
    int valign() const { return m_valign; }
    std::int32_t fit_height() const { return m_fit_height; }
    // Points by which the pieces' fonts are smaller than their fragments' fonts.
    std::int32_t fit_step() const { return m_fit_step; }
    std::vector<std::unique_ptr<RichTextFragment>> const& fragments() const { return m_fragments; }
    std::vector<RichTextRow> const& rows() const { return m_rows; }

private:
    // The line cut after every unit below U+0021 or U+200B (the break ends the piece before it);
    // the last piece takes the rest, so a line ending in a break leaves an empty last piece.
    static std::vector<TextLine> split_words(std::u16string_view text, TextLine line);
    void layout_rows(std::int32_t step);
    void arrange_rows();
    // Each row's height and the content's extent, from the children's cached measures.
    Size measure_rows();
    // The largest size from fit_height to the font's (to within a point) at which the content
    // fits, or fit_height when nothing does; the rows are laid out at it. Gives the content.
    Size fit_fonts(Size content);
    void place_rows_x();
    void place_rows_y(std::int32_t content_height);
    // The run's extent and right edges in its fitted font, unless it holds them already.
    static void measure_fragment(RichTextFragment& fragment);
    // The run's pieces for one line, appended to children and to the current row.
    void add_line_pieces(RichTextFragment& fragment, std::int32_t line_start, std::int32_t line_length,
        std::vector<std::unique_ptr<Element>>& children);
    void add_piece(RichTextFragment& fragment, std::int32_t start, std::int32_t length,
        std::vector<std::unique_ptr<Element>>& children);
    void append_smiley(SmileySet& smileys, int index);

    bool m_grow { false };
    bool m_wrap { false };
    Font m_font;
    Colour m_colour { 0, 0, 0, 255 };
    int m_halign;
    int m_valign;
    std::int32_t m_fit_height { -1 };
    std::int32_t m_fit_step { 0 };
    std::vector<std::unique_ptr<RichTextFragment>> m_fragments;
    std::vector<RichTextRow> m_rows;
};
