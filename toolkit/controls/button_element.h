// ButtonElement, node type "button": turns pen presses and one bound key into clicks, and shows
// one of its state children ("#normal", "#pressed", "#disabled"). It counts as pressed while the
// pen or the key holds it; a press and its release make one click when the release is not
// cancelled, the button is enabled, and (for the pen) the release lies inside the button.
// A listener may rebuild the tree the button lives in: nothing of the button is touched after a
// call that deleted it.
#pragma once

#include <toolkit/controls/button_listener.h>
#include <toolkit/graphics/point.h>
#include <toolkit/skin/element.h>

#include <memory>
#include <string>

class ButtonElement : public Element {
public:
    ButtonElement() = default;
    ~ButtonElement() override;

    static std::unique_ptr<Element> create();

    // Element::load, then the state children (their resize listeners cleared), "bind_key" and the
    // translated "text"; shows the state child.
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override;
    void on_enabled_changed(bool enabled) override;
    // Drags while the pen holds the button; the listener's kept part moves the reference point.
    bool on_pointer_move(PenEvent const& event) override;
    // Presses and releases; always taken, so the button holds the pen.
    bool on_pointer(PenEvent const& event) override;
    // The bound key presses on down and clicks on up, at the button's centre.
    bool on_key(KeyEvent const& event) override;

    // Nothing when equal; else passed down as the property "#text".
    void set_text(std::u16string const& text);
    void set_listener(ButtonListener* listener) { m_listener = listener; }

    ButtonListener* listener() const { return m_listener; }
    bool pressed() const { return m_pressed_by_pointer || m_pressed_by_key; }
    bool pressed_by_pointer() const { return m_pressed_by_pointer; }
    bool pressed_by_key() const { return m_pressed_by_key; }
    int bound_key() const { return m_bound_key; }
    std::u16string const& text() const { return m_text; }
    Point last_point() const { return m_last_point; }
    Element* normal_child() const { return m_normal_child; }
    Element* pressed_child() const { return m_pressed_child; }
    Element* disabled_child() const { return m_disabled_child; }

private:
    void show_state_child();
    // Tells the listener of a change of the pressed state and of a click.
    void update_pressed(bool was_pressed, bool cancelled, Point point, bool from_key);

    ButtonListener* m_listener { nullptr };
    Element* m_normal_child { nullptr };
    Element* m_pressed_child { nullptr };
    Element* m_disabled_child { nullptr };
    int m_bound_key { 0 };
    std::u16string m_text;
    bool m_pressed_by_pointer { false };
    bool m_pressed_by_key { false };
    Point m_last_point;
};
