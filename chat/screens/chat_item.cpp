/*
 * Turns one chat of the store into the texts and icon of a list row. The constructor resolves the
 * skin children once; after that bind_row looks the chat up by row index and hands it to
 * show_chat. The row keeps no chat pointer, so a list that changed between two bindings cannot
 * leave it with a stale one.
 */
#include <chat/screens/chat_item.h>

#include <chat/chats/chat_store.h>
#include <chat/screens/screen_text.h>
#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/multi_node_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/skin/form.h>

#include <foundation/time/date_text.h>

#include <foundation/text/number.h>

ChatItem::ChatItem(PropertiesImpl const& properties)
{
    if (!bind_to_node(properties, u"ChatItem"))
        raise_node_not_found_in_skin(u"ChatItem");
    bind_required_child(m_title, *this, u"title", nullptr);
    bind_required_child(m_type, *this, u"type", nullptr);
    bind_required_child(m_body, *this, u"body", nullptr);
    bind_required_child(m_unread, *this, u"unread", nullptr);
    bind_required_child(m_day, *this, u"day", nullptr);
    bind_child_or_throw(m_icon, *this, u"icon", nullptr);
}

ChatItem::~ChatItem() = default;

void ChatItem::bind_row(VListElement&, int)
{
    ChatStore* store = ChatStore::instance();
    int const index = row_index();
    if (store && index >= 0 && std::size_t(index) < store->chats().size()) {
        show_chat(*store->chats()[std::size_t(index)]);
        return;
    }
    // A missing store and an index outside the list both end here, so a reused row is overwritten
    // instead of keeping its former chat.
    show_chat(Chat());
}

void ChatItem::show_chat(Chat const& chat)
{
    m_title->set_text(chat_display_name(chat));
    m_type->set_visible(!chat.label.empty());
    m_type->set_text(chat.label.substr(0, 1));
    if (chat.messages.empty()) {
        show_rich_text(*m_body, u"");
        m_day->set_text(u"");
    } else {
        MessageContents const& last = last_message(chat).contents();
        show_rich_text(*m_body, last.body);
        m_day->set_text(day_month_text(last.time, false));
    }
    // With 3 unread the text is "(3)" and the icon frame 1; with 0 the text is empty and hidden
    // and the frame 0.
    bool const unread = chat.unread > 0;
    m_unread->set_text(unread ? u"(" + format_int(chat.unread) + u")" : std::u16string());
    m_unread->set_visible(unread);
    m_icon->set_current_frame(unread ? 1 : 0, false);
}
