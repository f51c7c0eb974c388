/*
 * Turns pen and key input into presses, clicks and drags. The press handlers take pressed() before
 * they change their own flag and pass it to update_pressed, which reports the difference and picks
 * the child to show. Pen and key have separate flags, so letting go of one while the other still
 * holds is neither a change nor a click.
 */
#include <toolkit/controls/button_element.h>

#include <toolkit/controls/control_keys.h>
#include <toolkit/controls/key_binding.h>
#include <toolkit/skin/properties.h>

namespace {

Element* state_child(Element& button, std::u16string_view id)
{
    Element* child = button.find_child(id);
    if (child)
        child->set_resize_listener(nullptr);
    return child;
}

} // namespace

ButtonElement::~ButtonElement() = default;

std::unique_ptr<Element> ButtonElement::create() { return std::make_unique<ButtonElement>(); }

void ButtonElement::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    Element::load(properties, node);
    m_normal_child = state_child(*this, u"#normal");
    m_pressed_child = state_child(*this, u"#pressed");
    m_disabled_child = state_child(*this, u"#disabled");
    std::u16string const none;
    m_bound_key = 0;
    std::u16string const& key = properties.get_string(node, control_keys::bind_key.name, none);
    if (!key.empty())
        m_bound_key = parse_key_binding(key);
    // The children are new: the text goes to them even when it is the one they had before.
    m_text.clear();
    // When the translated text is empty it equals the cleared m_text, and no "#text" goes down to
    // the children.
    set_text(properties.translate(properties.get_string(node, control_keys::text.name, none)));
    show_state_child();
}

void ButtonElement::set_text(std::u16string const& text)
{
    if (text == m_text)
        return;
    m_text = text;
    set_property(u"#text", m_text);
}

void ButtonElement::show_state_child()
{
    Element* target = m_normal_child;
    if (!effectively_enabled())
        target = m_disabled_child;
    else if (pressed())
        target = m_pressed_child;
    // A missing state child falls back to the normal one. If that is missing too, target stays
    // null and the loop hides whichever children exist.
    if (!target)
        target = m_normal_child;
    for (Element* child : { m_disabled_child, m_normal_child, m_pressed_child }) {
        if (child)
            child->set_visible(child == target);
    }
}

void ButtonElement::update_pressed(bool was_pressed, bool cancelled, Point point, bool from_key)
{
    // A button disabled during a press still reports the release, but as cancelled and without a
    // click.
    if (!effectively_enabled())
        cancelled = true;
    bool const now_pressed = pressed();
    if (now_pressed != was_pressed) {
        if (m_listener) {
            Watch const self = watch();
            m_listener->on_state_changed(*this, ButtonEvent { point.x, point.y, cancelled });
            if (!self.alive())
                return;
        }
        show_state_child();
    }
    // The listener is read again because on_state_changed may have replaced it. The click comes
    // last, so no Watch is needed after it.
    if (was_pressed && !now_pressed && !cancelled && m_listener && (from_key || hit_test(point)))
        m_listener->on_click(*this, ButtonEvent { point.x, point.y, true });
}

bool ButtonElement::on_pointer(PenEvent const& event)
{
    bool const was_pressed = pressed();
    Point const point(event.x, event.y);
    // Other events leave the flag and the reference point alone, so update_pressed sees no change
    // from them.
    if (event.reserved == 0) {
        m_pressed_by_pointer = event.down && !event.cancelled;
        m_last_point = point;
    }
    if (m_pressed_by_pointer && m_listener) {
        Watch const self = watch();
        ButtonDrag drag { point.x, point.y, 0, 0, 0, 0 };
        m_listener->on_drag(*this, drag);
        if (!self.alive())
            return true;
    }
    update_pressed(was_pressed, event.cancelled, point, false);
    return true;
}

bool ButtonElement::on_pointer_move(PenEvent const& event)
{
    if (!m_pressed_by_pointer)
        return true;
    ButtonDrag drag { event.x, event.y, event.x - m_last_point.x, event.y - m_last_point.y, 0, 0 };
    if (m_listener) {
        Watch const self = watch();
        m_listener->on_drag(*this, drag);
        if (!self.alive())
            return true;
    }
    // With the last point at x 100 and the pen at 107, dx is 7. A listener that keeps 2 moves the
    // reference to 105, so a next move to 110 offers 5: 3 new and 2 kept.
    m_last_point = Point(event.x - drag.keep_x, event.y - drag.keep_y);
    return true;
}

bool ButtonElement::on_key(KeyEvent const& event)
{
    if (m_bound_key == 0 || event.key != m_bound_key)
        return false;
    bool const was_pressed = pressed();
    // A repeated down leaves pressed() true, so it reports nothing more.
    m_pressed_by_key = event.down;
    Point const centre(x() + width() / 2, y() + height() / 2);
    update_pressed(was_pressed, false, centre, true);
    return true;
}

void ButtonElement::on_enabled_changed(bool enabled)
{
    Element::on_enabled_changed(enabled);
    show_state_child();
}
