// The root of the interfaces through which elements report to the code that owns them. The
// control listeners (buttons, edits, multinodes) derive from it virtually, so an object that
// implements several of them holds one ElementListener. Listeners are never owned by the
// elements that call them.
#pragma once

#include <cstdint>

class Element;

class ElementListener {
public:
    // Told of every new width and height (Element::place_x and place_y).
    virtual void on_resized_x(Element& element, std::int32_t width);
    virtual void on_resized_y(Element& element, std::int32_t height);
    virtual ~ElementListener();
};
