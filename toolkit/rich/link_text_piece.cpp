#include <toolkit/rich/link_text_piece.h>

#include <toolkit/rich/link_listener.h>
#include <toolkit/rich/rich_text_fragment.h>

LinkTextPiece::LinkTextPiece(RichTextFragment& fragment, Font const& normal_font, Font const& pressed_font)
    : m_fragment(fragment)
    , m_normal_font(normal_font)
    , m_pressed_font(pressed_font)
{
}

LinkTextPiece::~LinkTextPiece() = default;

bool LinkTextPiece::on_pointer(PenEvent const& event)
{
    bool const press = event.down && !event.cancelled;
    Font const& font = press ? m_pressed_font : m_normal_font;
    for (Element* piece : m_fragment.pieces) {
        auto* text = static_cast<TextElement*>(piece);
        text->set_font(font);
        // A piece is one line whose box does not change with the font: nothing to measure.
        text->set_measured_extent(text->design_size());
    }
    mark_redraw();
    bool const opens = !press && m_pressed && !event.cancelled && m_fragment.link_listener
        && hit_test({ event.x, event.y });
    m_pressed = press;
    if (opens) {
        // The listener may clear the rich text, and this piece and its fragment with it.
        std::u16string const text = m_fragment.text;
        m_fragment.link_listener->on_link(text);
    }
    return true;
}
