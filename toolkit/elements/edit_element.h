// EditElement: the element of node type "edit". It looks like a text element; when it takes the
// focus the native edit box is laid over it (AppWindow::set_edit_focus), and each change typed
// there comes back as its text. Multi-line when the text wraps.
#pragma once

#include <toolkit/elements/edit_listener.h>
#include <toolkit/elements/text_element.h>

#include <memory>

class EditElement : public TextElement {
public:
    EditElement() = default;
    // Takes the edit box away when this element has it.
    ~EditElement() override;

    static std::unique_ptr<Element> create();

    // TextElement::load, then "background_color" and "capitalize".
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override;
    // Nothing when equal; else the text, the box brought up to date when focused, the listener told.
    void set_text(std::u16string const& text) override;
    // Hidden while focused: the box goes away.
    void on_visibility_changed(bool visible) override;
    // When focused, the box follows the element.
    void layout_y() override;
    // A press takes the focus; every pen event is consumed.
    bool on_pointer(PenEvent const& event) override;
    // While focused: the measures go stale up the tree and the listener is told.
    bool on_char(std::u16string const& text) override;

    // Gives this element the box unless it has it.
    void take_focus();
    bool has_focus() const;
    std::u16string const& display_text() const { return text(); }

    EditListener* listener() const { return m_listener; }
    void set_listener(EditListener* listener) { m_listener = listener; }
    Colour background_color() const { return m_background_color; }
    bool capitalize() const { return m_capitalize; }

private:
    EditListener* m_listener { nullptr };
    Colour m_background_color { 0, 0, 0, 255 };
    bool m_capitalize { false };
};
