// One entry of the phone index: a contact's phone, a chat's party or a typed number, on its key.
#pragma once

#include <cstdint>
#include <string>

struct Chat;

struct ContactPhone {
    std::u16string name;   // the contact's display name, or the chat's name
    std::u16string number; // normalised (normalize_number)
    std::u16string label;  // "mobile", "home", "car", "radio", "business" or empty
    std::u16string key;    // number_key of the number; entries meet by phones_match
    int32_t contact_id { -1 }; // POOM object id; -1 for no contact
    int32_t match { 0 };   // used as a bool by the phone filter

    ContactPhone() = default;
    // The party of a chat: its name, number, key and contact id, no label.
    explicit ContactPhone(Chat const& chat);
    // A number typed by the user; a text without digits becomes the name (and so the key).
    explicit ContactPhone(std::u16string const& typed);
    // A phone of a contact; when neither the name nor the number says anything, the raw
    // number text becomes the name.
    ContactPhone(std::u16string const& display_name, std::u16string const& number_text,
        std::u16string const& kind_label, int32_t oid);
};
