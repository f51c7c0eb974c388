// One piece of a link run of a rich text. A press on it shows every piece of its run in the
// pressed font; the release restores the normal font and, when the pen is lifted inside the
// piece that took the press, reports the run's whole text to its listener. A font change only
// redraws, so nothing is laid out while the pen is down.
#pragma once

#include <toolkit/elements/text_element.h>

struct RichTextFragment;

class LinkTextPiece : public TextElement {
public:
    // The fragment must outlive the piece (the rich text destroys its pieces first).
    LinkTextPiece(RichTextFragment& fragment, Font const& normal_font, Font const& pressed_font);
    ~LinkTextPiece() override;

    // Always handled, so the piece holds the pen from its press to its release.
    bool on_pointer(PenEvent const& event) override;

    bool pressed() const { return m_pressed; }

private:
    RichTextFragment& m_fragment;
    Font m_normal_font;
    Font m_pressed_font;
    // Set by a press this piece took; only its release can open the link.
    bool m_pressed { false };
};
