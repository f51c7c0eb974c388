// One fragment of a rich text's flow: a node (a skin child or an appended smiley) or a run of
// text in one font and colour, perhaps a link. A run's pieces are the text elements the last
// layout built for it; they point back at their fragment, whose address never changes.
#pragma once

#include <toolkit/graphics/colour.h>
#include <toolkit/graphics/font.h>

#include <cstdint>
#include <string>
#include <vector>

class Element;
class LinkListener;

// The kinds of fragment.
constexpr int fragment_skin_child = 0;
constexpr int fragment_node = 1;
constexpr int fragment_text = 2;

struct RichTextFragment {
    int kind = fragment_text;
    // The children that show the fragment, not owned: the node itself, or a run's pieces.
    std::vector<Element*> pieces;
    std::u16string text;
    // The font, the pressed font, and the two fitted fonts (smaller by the element's fit step).
    Font fonts[4] = { default_font(), default_font(), default_font(), default_font() };
    Colour color { 0, 0, 0, 255 };
    // Set for a link; not owned.
    LinkListener* link_listener = nullptr;
    // The whole text's extent in the fitted font; (0, 0) until measured.
    std::int32_t measured_width = 0;
    std::int32_t measured_height = 0;
    // The x of each unit's right edge from the run's start, in the fitted font.
    std::vector<std::int32_t> char_right_edges;

    Font const& font() const { return fonts[0]; }
    Font const& pressed_font() const { return fonts[1]; }
    Font const& fitted_font() const { return fonts[2]; }
    Font const& fitted_pressed_font() const { return fonts[3]; }

    // Forgets the measure and the edges; the pieces are the element's to destroy.
    void forget_measure();
};
