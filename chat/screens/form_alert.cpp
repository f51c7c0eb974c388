/*
 * Shows a new message on a popup card and passes its buttons on. The free function form_alert
 * fills the bound elements and stores the command and entry id on the form; on a click the outside
 * listener can read these before the card closes. The elements belong to the current skin, so
 * reload_skin has to bind them again whenever the skin changes.
 */
#include "form_alert.h"

#include <chat/chats/chat.h>
#include <chat/chats/chat_store.h>
#include <chat/contacts/contact.h>
#include <chat/contacts/phone_number.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/shell/application.h>

#include <foundation/log/log.h>

namespace {

constexpr char16_t alert_node[] = u"FormAlert";

// The contact's display name when one of its phone fields matches the address by key.
std::u16string matching_contact_name(ChatStore& store, std::u16string const& address)
{
    Contact contact;
    if (!store.contacts().poom().find_contact_by_phone(address, contact))
        return {};
    std::u16string title;
    // The store's hit is not taken on trust: one of the contact's phone fields must have the same
    // key as the address. Without such a field the result is empty and the caller falls back to
    // the sender's own data.
    std::u16string const key = number_key(normalize_number(address), address);
    for (ContactField const& field : contact.fields) {
        if (field.kind == field_kind_phone && phones_match(number_key(normalize_number(field.text), field.text), key)) {
            title = store.contact_display_name(contact);
            break;
        }
    }
    get_log() << u"find_contact_by_phone:" << address << u" to " << title << u"\n";
    return title;
}

} // namespace

FormAlert::FormAlert(PropertiesImpl& properties, ButtonListener& listener)
    : SkinListener(properties)
    , m_listener(listener)
{
    // Binding here means the accessors, which dereference without a test, have their elements as
    // soon as construction succeeds.
    reload_skin(properties);
}

FormAlert::~FormAlert() = default;

void FormAlert::reload_skin(PropertiesImpl& properties)
{
    // Cleared first, so that a throw while binding leaves no pointer to an element of the previous
    // skin.
    m_title = nullptr;
    m_body = nullptr;
    m_view_button = nullptr;
    m_cancel_button = nullptr;
    if (!bind_to_node(properties, alert_node))
        raise_node_not_found_in_skin(alert_node);
    bind_required_child(m_title, *this, u"title", this);
    bind_required_child(m_body, *this, u"body", this);
    bind_required_child(m_view_button, *this, u"btnView", this);
    bind_required_child(m_cancel_button, *this, u"btnCancel", this);
    m_view_button->set_listener(this);
    m_cancel_button->set_listener(this);
}

void FormAlert::on_click(ButtonElement& button, ButtonEvent const& event)
{
    // The listener must not destroy the alert, because the form is still used to close itself
    // after the call returns.
    m_listener.on_click(button, event);
    if (Application* application = Application::instance())
        application->close_screen(*this, true);
}

void form_alert(FormAlert& alert, ChatMessage const& message, ChatStore& store)
{
    MessageContents const& contents = message.contents();
    std::u16string title = matching_contact_name(store, contents.sender.address);
    if (title.empty())
        title = contents.sender.name.empty() ? contents.sender.address : contents.sender.name;
    alert.title().set_text(title);

    RichTextElement& body = alert.body();
    body.clear_fragments();
    body.append_rich_text(contents.body, store.smileys(), body.font(), body.font(), body.color(), body.color(), nullptr);

    // A temporary chat built from the message gives the number and name the command needs. A
    // number 123 yields "open:123"; without a number the chat's name follows the colon.
    Chat const chat(message);
    alert.set_command(u"open:" + (chat.number.empty() ? chat.name : chat.number));
    alert.set_entry_id(message.entry_id);
    get_log() << u"form_alert message:" << contents.body << u"\n";
}
