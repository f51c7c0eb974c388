/*
 * Shows one chat message as a list row and acts on taps on its links. The constructor picks the
 * skin node from the message's direction and binds the children; after that fill_row reads the
 * message at the row's current index and overwrites what the children show, so a row can be bound
 * repeatedly. The node stays as first chosen. A tapped link arrives through on_link and is handled
 * by open_link from its text alone.
 */
#include <chat/screens/sms_item.h>

#include <chat/chats/chat.h>
#include <chat/chats/chat_store.h>

#include <toolkit/controls/multi_node_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/rich/link_words.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <foundation/log/log.h>
#include <foundation/path/file_ops.h>

namespace {

bool starts_with(std::u16string const& text, std::u16string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

ChatMessage* message_at(Chat& chat, int index)
{
    if (index < 0 || std::size_t(index) >= chat.messages.size())
        return nullptr;
    // Points into the chat's vector, so it must not be kept across changes to the list.
    return &chat.messages[std::size_t(index)];
}

}

SMSItem::SMSItem(PropertiesImpl const& properties, int index, Chat& chat)
    : m_chat(chat)
    , m_link_font(default_font())
{
    set_row_index(index);
    ChatMessage const* message = message_at(chat, index);
    std::u16string const node = !message || is_incoming(*message) ? u"SMSItem" : u"SMSItemOut";
    if (!bind_to_node(properties, node))
        raise_node_not_found_in_skin(node);
    bind_required_child(m_body, *this, u"body", nullptr);
    bind_required_child(m_day, *this, u"day", this);
    bind_required_child(m_day_node, *this, u"day_node", nullptr);
    bind_required_child(m_time, *this, u"time", this);
    bind_required_child(m_icon, *this, u"icon", nullptr);
    m_icon->set_listener(nullptr);

    // Among the skin's named nodes, not the row's children.
    SkinNodeRecord const* link = properties.find_node(u"link");
    m_link_colour = properties.get_color(link, u"color", Colour { 0, 0, 0, 255 });
    m_link_font = properties.get_font(link, u"font", default_font());
}

SMSItem::~SMSItem() = default;

void SMSItem::bind_row(VListElement&, int) { fill_row(); }

void SMSItem::fill_row()
{
    ChatMessage const* message = message_at(m_chat, row_index());
    if (!message) {
        get_log() << u"SMSItem::fill_row no message " << row_index() << u"\n";
        return;
    }
    MessageContents const& contents = message->contents();
    // Fragments are appended, so without the clearing a row bound twice would show its text twice.
    m_body->clear_fragments();
    m_body->append_rich_text(contents.body, ChatStore::instance()->smileys(), m_body->font(), m_link_font,
        m_body->color(), m_link_colour, this);

    bool const header = starts_day(row_index());
    if (header)
        m_day->set_text(contents.date_text);
    // Set for both outcomes, since a row bound again may still show the header of its earlier
    // message.
    m_day_node->set_visible(header);
    m_time->set_text(contents.time_text);
    // The folder index is the frame number: 0 inbox, 1 sent, 2 drafts, 3 outbox.
    m_icon->set_current_frame(static_cast<unsigned>(message->folder), false);
}

bool SMSItem::starts_day(int index) const
{
    if (index == 0)
        return true;
    ChatMessage* previous = message_at(m_chat, index - 1);
    // The previous message may still be just an id and a folder, so its contents are read before
    // the dates are compared.
    if (!previous || !ChatStore::instance()->ensure_loaded(*previous))
        return true;
    ChatMessage const* message = message_at(m_chat, index);
    return previous->contents().date_text != message->contents().date_text;
}

void SMSItem::open_link(std::u16string const& text)
{
    Application::instance()->set_idle();
    if (!is_link_word(text, 0, text.size())) {
        make_phone_call(text);
        return;
    }
    // A web address may hold an "@" (a user name in it); only other words with one are e-mail.
    bool const web = starts_with(text, u"http://") || starts_with(text, u"www.");
    if (web || text.find(u'@') == std::u16string::npos)
        execute_file(u"%windows%/iexplore.exe", text);
    else
        execute_file(u"%windows%/tmail.exe", u"mailto:" + text);
}
