// Forms: the root element of a screen, a dialog, the popup menu or a list row, bound to one named
// skin node. A screen binds in its reload_skin:
//   1. its child pointers are cleared (the old children are about to go);
//   2. Element::bind_to_node with the screen's node name, else raise_node_not_found_in_skin;
//   3. its children by id: required ones with bind_required_child (NodeNotFound when missing),
//      optional ones with find_child_as (null when missing);
//   4. texts, lists and visibility for its current state.
// Both lookups check the element's class: an element of another class under the id counts as
// missing, never as the class asked for.
#pragma once

#include <toolkit/skin/element.h>
#include <toolkit/skin/element_listener.h>
#include <toolkit/skin/skin_exceptions.h>

#include <string>
#include <string_view>

class Form : public Element {
public:
    Form();
    ~Form() override;
};

// The first descendant with the id (Element::find_child) when it is a T, else null.
template<typename T>
T* find_child_as(Element const& parent, std::u16string_view id)
{
    return dynamic_cast<T*>(parent.find_child(id));
}

// Stores the descendant with the id in out and makes listener (may be null) its resize listener.
// When there is none, or it is not a T, out is null and tolvar::NodeNotFound (parent's id, id)
// is thrown.
template<typename T>
void bind_required_child(T*& out, Element& parent, std::u16string_view id, ElementListener* listener)
{
    out = nullptr;
    T* found = find_child_as<T>(parent, id);
    if (!found)
        raise_node_not_found(parent.id(), std::u16string(id));
    found->set_resize_listener(listener);
    out = found;
}
