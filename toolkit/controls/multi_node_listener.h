// What a multi-node element reports to the code that owns it: clicks on its current button frame,
// frame changes and the state changes of its button frames.
#pragma once

#include <toolkit/controls/button_listener.h>
#include <toolkit/skin/element_listener.h>

class MultiNodeElement;

struct FrameChange {
    bool by_user = false;
};

class MultiNodeListener : public virtual ElementListener {
public:
    // Steps to the next frame, by the user.
    virtual void on_frame_clicked(MultiNodeElement& multinode);
    virtual void on_frame_changed(MultiNodeElement& multinode, FrameChange const& change) = 0;
    virtual void on_frame_state_changed(MultiNodeElement& multinode, ButtonEvent const& event);
};
