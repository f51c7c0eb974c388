// Told when the user releases the pen on a link of a rich text: a web address or a phone number
// as written in the message.
#pragma once

#include <string>

class LinkListener {
public:
    virtual ~LinkListener() = default;
    // The link fragment's whole text, however many rows it was wrapped over.
    virtual void on_link(std::u16string const& text) = 0;
};
