#include "form_main.h"

#include "chat_read.h"
#include "form_chat.h"

#include <chat/chats/chat_store.h>

#include <toolkit/shell/application.h>

#include <foundation/log/log.h>


namespace {

ChatStore& chat_store()
{
    return *ChatStore::instance();
}

} // namespace

FormMain::FormMain(PropertiesImpl& properties)
    : SkinListener(properties)
{
    chat_store().listeners().add(*this);
    reload_skin(properties);
}

FormMain::~FormMain() = default;

void FormMain::reload_skin(PropertiesImpl& properties)
{
    if (!bind_to_node(properties, u"FormMain"))
        raise_node_not_found_in_skin(u"FormMain");
    m_chat_screen.reset();
    m_chat_screen = std::make_unique<FormChat>(properties, *this);
}

void FormMain::open_chat(ContactPhone entry)
{
    if (entry.key.empty())
        return;
    ChatStore& store = chat_store();
    std::size_t const position = store.find_or_add_phone(entry);
    // A copy: setting the phone filter below sorts the index.
    ContactPhone const phone = store.phone_index().entries().at(position);
    ChatList& chats = store.chats();
    auto found = store.find_chat_by_key(phone.key);
    if (found == chats.end()) {
        chats.insert(chats.begin(), std::make_unique<Chat>(phone));
        found = chats.begin();
    }
    Chat& chat = **found;
    bool const named = chat.name.empty() && !phone.name.empty();
    if (chat.unread > 0 || named) {
        if (chat.unread > 0) {
            mark_chat_read(store, chat);
            store.store_unread_count();
        }
        if (named)
            chat.name = phone.name;
        store.save_cache();
    }
    store.set_phone_filter(phone.key);
    m_chat_screen->set_chat(&chat);
    Application& application = *Application::instance();
    application.close_screen(*m_chat_screen, false);
    application.show_screen(*m_chat_screen, false, true);
}

void FormMain::open_contacts_chooser(bool multiple)
{
    get_log() << u"FormMain::open_contacts_chooser multiple:" << multiple << u"\n";
}

void FormMain::show_templates(bool insert)
{
    get_log() << u"FormMain::show_templates insert:" << insert << u"\n";
}

void FormMain::refresh_chat_screen()
{
    m_chat_screen->refresh_chat();
}

void FormMain::apply_pending_text()
{
    m_chat_screen->apply_pending_text();
}
