/*
 * Looks up a child by id and class, attaches one listener to it in two roles and hands it back.
 * The overloads only pick the element and listener types. The work sits in bind_control, and the
 * throwing overloads go through it too, turning its false into an exception.
 */
#include <toolkit/controls/bind_child.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/multi_node_element.h>
#include <toolkit/skin/form.h>

#include <string>

namespace {

template<typename T, typename L>
bool bind_control(T*& out, Element& parent, std::u16string_view id, L* listener)
{
    T* found = find_child_as<T>(parent, id);
    if (!found)
        return false;
    // Both calls get the same pointer. The second converts it to its ElementListener base, which
    // needs the listener's full type, not just a declaration.
    found->set_listener(listener);
    found->set_resize_listener(listener);
    out = found;
    return true;
}

template<typename T, typename L>
void bind_control_or_throw(T*& out, Element& parent, std::u16string_view id, L* listener)
{
    if (!bind_control(out, parent, id, listener))
        raise_node_not_found(parent.id(), std::u16string(id));
}

} // namespace

bool bind_child(ButtonElement*& out, Element& parent, std::u16string_view id, ButtonListener* listener)
{
    return bind_control(out, parent, id, listener);
}

bool bind_child(MultiNodeElement*& out, Element& parent, std::u16string_view id, MultiNodeListener* listener)
{
    return bind_control(out, parent, id, listener);
}

void bind_child_or_throw(ButtonElement*& out, Element& parent, std::u16string_view id, ButtonListener* listener)
{
    bind_control_or_throw(out, parent, id, listener);
}

void bind_child_or_throw(MultiNodeElement*& out, Element& parent, std::u16string_view id, MultiNodeListener* listener)
{
    bind_control_or_throw(out, parent, id, listener);
}
