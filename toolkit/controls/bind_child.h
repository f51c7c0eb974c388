// Finding a button or a multi-node element by id and making a listener its control listener.
#pragma once

#include <string_view>

class ButtonElement;
class ButtonListener;
class Element;
class MultiNodeElement;
class MultiNodeListener;

// Finds the descendant with the id (Element::find_child). When there is none, or it is not of the
// class asked for, false and out unchanged. Otherwise out is the element, the listener its control
// listener and the listener's ElementListener part its resize listener (both null for a null
// listener).
bool bind_child(ButtonElement*& out, Element& parent, std::u16string_view id, ButtonListener* listener);
bool bind_child(MultiNodeElement*& out, Element& parent, std::u16string_view id, MultiNodeListener* listener);

// bind_child, raising tolvar::NodeNotFound (parent's id, id) when it fails.
void bind_child_or_throw(ButtonElement*& out, Element& parent, std::u16string_view id, ButtonListener* listener);
void bind_child_or_throw(MultiNodeElement*& out, Element& parent, std::u16string_view id, MultiNodeListener* listener);
