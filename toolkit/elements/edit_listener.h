// Told when an edit element's text changes, by the user's typing or by set_text.
#pragma once

#include <toolkit/skin/element_listener.h>

class EditElement;

class EditListener : public virtual ElementListener {
public:
    virtual void on_text_changed(EditElement& edit) = 0;
};
