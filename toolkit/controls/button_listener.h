// What a button reports to the code that owns it: clicks, changes of its pressed state, and the
// pen's moves while it holds the pen.
#pragma once

#include <toolkit/skin/element_listener.h>

class ButtonElement;

// The pen's point (or the button's centre for a bound key). For on_state_changed, flag is true
// when the press ended cancelled or the button is disabled; for on_click it is always true.
struct ButtonEvent {
    int x = 0;
    int y = 0;
    bool flag = false;
};

// The pen's point and its move since the last reference point. The listener may set keep_x and
// keep_y to the part of the move it did not use; the button then offers that part again with the
// next move.
struct ButtonDrag {
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
    int keep_x = 0;
    int keep_y = 0;
};

class ButtonListener : public virtual ElementListener {
public:
    virtual void on_click(ButtonElement& button, ButtonEvent const& event) = 0;
    virtual void on_state_changed(ButtonElement& button, ButtonEvent const& event);
    virtual void on_drag(ButtonElement& button, ButtonDrag& drag);
};
