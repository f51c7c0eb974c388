// What the contact picker hands back to the screen that opened it (the main screen): the entry
// picked in single mode, and the end of a multi-mode choice of recipients.
#pragma once

struct ContactPhone;

class ContactPickerOwner {
public:
    // A copy of the entry: the owner may re-sort the phone index.
    virtual void choose_contact(ContactPhone const& entry) = 0;
    // The open chat redraws its recipients line.
    virtual void refresh_chat_screen() = 0;

protected:
    ~ContactPickerOwner() = default;
};
