/*
 * Builds index entries either from a chat, whose key is taken as it is, or from a text, whose
 * number is normalised and then turned into a key.
 */
#include <chat/contacts/contact_phone.h>

#include <chat/chats/chat.h>
#include <chat/contacts/phone_number.h>

ContactPhone::ContactPhone(Chat const& chat)
    : name(chat.name)
    , number(chat.number)
    , key(chat.key)
    , contact_id(chat.contact_id)
{
}

ContactPhone::ContactPhone(std::u16string const& typed)
    : number(normalize_number(typed))
{
    // Has to come before number_key, which uses the name as the key when there is no number:
    // "Info" becomes both name and key.
    if (number.empty())
        name = typed;
    key = number_key(number, name);
}

ContactPhone::ContactPhone(std::u16string const& display_name, std::u16string const& number_text,
    std::u16string const& kind_label, int32_t oid)
    : name(display_name)
    , number(normalize_number(number_text))
    , label(kind_label)
    , contact_id(oid)
{
    if (name.empty() && number.empty())
        name = number_text;
    key = number_key(number, name);
}
