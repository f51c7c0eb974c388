/*
 * Default bodies for the optional callbacks: state changes and drags are ignored, while a click on
 * a frame moves the multi-node element on through next_frame.
 */
#include <toolkit/controls/button_listener.h>
#include <toolkit/controls/multi_node_element.h>
#include <toolkit/controls/multi_node_listener.h>

void ButtonListener::on_state_changed(ButtonElement&, ButtonEvent const&) { }

void ButtonListener::on_drag(ButtonElement&, ButtonDrag&) { }

void MultiNodeListener::on_frame_clicked(MultiNodeElement& multinode) { multinode.next_frame(true); }

void MultiNodeListener::on_frame_state_changed(MultiNodeElement&, ButtonEvent const&) { }
