// What the templates screen asks of the screen that owns it (the main screen): the contact
// picker for a template to send, and the open chat taking the chat store's insert text.
#pragma once

class TemplatesOwner {
public:
    virtual ~TemplatesOwner() = default;
    virtual void open_contacts_chooser(bool multiple) = 0;
    virtual void apply_pending_text() = 0;
};
