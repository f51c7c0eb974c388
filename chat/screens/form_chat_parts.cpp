// The chat screen's parts that lean on the message row, the link form and the SMS counter.
#include "form_chat.h"

#include "sms_counter.h"
#include "sms_item.h"

#include <chat/chats/chat_store.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/elements/text_element.h>

#include <foundation/log/log.h>

void FormChat::replace_link_form(PropertiesImpl&)
{
}

void FormChat::on_link_form_click(ButtonElement&)
{
}

std::unique_ptr<ListRow> FormChat::create_row(VListElement&, int index)
{
    if (!m_chat || index < 0 || index >= static_cast<int>(m_chat->messages.size()))
        return nullptr;
    auto const message = m_chat->messages.begin() + index;
    if (!ChatStore::instance()->ensure_loaded(*message)) {
        // The list drops the item: so does the chat, or every later row would show its neighbour.
        // The folder's known count stays, so its next rescan brings the message back.
        m_chat->messages.erase(message);
        return nullptr;
    }
    return std::make_unique<SMSItem>(properties(), index, *m_chat);
}

void FormChat::update_sms_counter()
{
    std::u16string const& text = m_edit->text();
    m_symbols->set_text(sms_counter_text(count_sms(text), translate(u"SMS")));
    if (m_chat)
        m_chat->draft = text;
}

void FormChat::show_contact()
{
    get_log() << u"FormChat::show_contact\n";
}
