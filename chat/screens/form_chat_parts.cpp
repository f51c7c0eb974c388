// The chat screen's parts that lean on the message row, the link form and the SMS counter.
#include "form_chat.h"

#include "form_link.h"
#include "sms_counter.h"
#include "sms_item.h"

#include <chat/chats/chat_store.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/shell/application.h>

#include <foundation/log/log.h>
#include <foundation/path/file_ops.h>

// The new link form reports to this screen as its button listener, which is how its clicks reach
// on_link_form_click.
void FormChat::replace_link_form(PropertiesImpl& properties)
{
    // The replacement is complete before the old form is touched, so a constructor that throws
    // leaves m_link as it was.
    auto made = std::make_unique<FormLink>(properties, this);
    // The old form must leave the screen stack while it still exists, because the assignment below
    // destroys it.
    if (m_link)
        Application::instance()->close_screen(*m_link, false);
    m_link = std::move(made);
}

void FormChat::on_link_form_click(ButtonElement& button)
{
    if (!m_link)
        return;
    std::u16string address;
    if (&button == &m_link->install_button())
        address = translate(u"InstallKavindoLink");
    else if (&button == &m_link->about_button())
        address = translate(u"AboutKavindoLink");
    else
        return;
    Application::instance()->set_idle();
    execute_file(address, u"");
}

std::unique_ptr<ListRow> FormChat::create_row(VListElement&, int index)
{
    if (!m_chat || index < 0 || index >= static_cast<int>(m_chat->messages.size()))
        return nullptr;
    // With messages A, B, C and an unreadable B at index 1, the erase moves C to index 1, the
    // position its row takes once the list has dropped B's.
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
    // The counter is updated even without a chat, while the draft needs one to be kept in.
    std::u16string const& text = m_edit->text();
    m_symbols->set_text(sms_counter_text(count_sms(text), translate(u"SMS")));
    if (m_chat)
        m_chat->draft = text;
}

void FormChat::show_contact()
{
    if (!m_chat)
        return;
    Application& application = *Application::instance();
    std::u16string path;
    // An installed program wins over the phone's contact card, even for a chat that has a contact.
    if (find_install_dir(u"Quor Kavindo", u"Kavindo.exe", path)) {
        get_log() << u"Kavindo path:" << path << u"\n";
        application.set_idle();
        execute_file(path, u"open:" + m_chat->number);
        return;
    }
    // A contact id of -1 marks a number without a contact, so there is no card to open. The texts
    // are set at each showing, so a form remade by replace_link_form needs no preparation.
    if (m_chat->contact_id == -1) {
        if (TextElement* text = m_link->text())
            text->set_text(translate(u"NoKavindo"));
        m_link->install_button().set_text(translate(u"InstallKavindo"));
        m_link->about_button().set_text(translate(u"AboutKavindo"));
        application.show_screen(*m_link, true, true);
        return;
    }
    get_log() << u"FormChat before win_contact\n";
    application.set_idle();
    ChatStore::instance()->contacts().poom().open_contact_card(m_chat->contact_id, false);
    get_log() << u"FormChat after win_contact\n";
}
